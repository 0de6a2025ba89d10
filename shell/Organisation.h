#pragma once

// The school's name, kept in the one row of table 使用单位.

#include <QString>

class Connection;

// 使用单位 of the first row; empty when the table is empty or cannot be read.
QString ReadOrganisationName(Connection& connection);

// OrganisationName := ReadOrganisationName; returns it.
QString LoadOrganisationName(Connection& connection);

struct OrganisationSaveResult {
    bool ok = false;
    QString message;  // the refusal or failure text; empty after a save
};

// Saves text as the organisation's name unless it is empty or equal to loadedName (the name the window
// showed when it opened). Updates the first row only, or adds a row when the table is empty, in one
// transaction.
// OrganisationName changes only after the save succeeded.
OrganisationSaveResult SaveOrganisationName(Connection& connection, const QString& loadedName,
                                            const QString& text);

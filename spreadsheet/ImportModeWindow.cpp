/*
 * A small modal dialog that turns the choice between two combo box entries into a flag. The caller
 * reads the flag through ImportAsDataSet once the dialog has closed; only a click on the button
 * changes it and accepts.
 */
#include "ImportModeWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ImportModeWindow::ImportModeWindow(bool importAsDataSet, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      importAsDataSet_(importAsDataSet) {
    setObjectName(QStringLiteral("ImportModeWindow"));
    setWindowTitle(QStringLiteral(" "));
    setModal(true);
    setFixedSize(380, 106);
    auto* label = new QLabel(QStringLiteral("数据导入方式"), this);
    label->setObjectName(QStringLiteral("标签1"));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("组合框1"));
    combo_->addItems({QStringLiteral("逐行读EXCEL导入"), QStringLiteral("把EXCEL作为数据集导入")});
    combo_->setCurrentIndex(0);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName(QStringLiteral("按钮1"));
    ok_->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(combo_, 1);
    layout->addWidget(ok_);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The entry's text decides, so the literal must stay identical to the first item added
        // above; any other text selects the data set way.
        importAsDataSet_ = combo_->currentText() != QStringLiteral("逐行读EXCEL导入");
        accept();
    });
}

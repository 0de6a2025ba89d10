#pragma once

// The two modes of an editor window and of the save it runs.

namespace app {

// Whether an editor enters a new record or changes the one it was opened on.
enum class EditMode { Modify, New };

}  // namespace app

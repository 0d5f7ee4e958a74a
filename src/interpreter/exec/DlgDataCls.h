#pragma once

#include <mutex>
#include <string>

namespace Interpreter
{

/** The definition of a script dialog that a program builds with comment
    commands and the motion engine shows. The motion engine reads it from the
    message thread while the interpreter thread writes it, so every access
    takes the definition's mutex. This is the part the runner clears at the
    start and end of every run; the items belong to the comment commands. */
class DlgDataCls
{
public:
    void Clear()
    {
        std::lock_guard<std::mutex> guard (mutex);
        title.clear();
        options = 0;
        width = height = buttonWidth = buttonHeight = 0;
        itemCount = 0;
    }

    std::mutex mutex;
    std::string title;          ///< UTF-8
    int options = 0;            ///< bit 0: no Cancel button
    int width = 0, height = 0, buttonWidth = 0, buttonHeight = 0;
    int itemCount = 0;
};

} // namespace Interpreter

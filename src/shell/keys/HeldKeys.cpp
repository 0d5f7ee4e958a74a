#include "shell/keys/HeldKeys.h"

#include <algorithm>
#include <vector>

namespace
{
/** The key codes that ran a command and were not seen released since. */
std::vector<int>& held()
{
    static std::vector<int> codes;
    return codes;
}

/** Without a display no key is ever down, and nothing could tell one. */
bool keysVisible()
{
    return ! juce::Desktop::getInstance().isHeadless();
}
} // namespace

bool HeldKeys::IsRepeat (const juce::KeyPress& key)
{
    if (! keysVisible())
        return false;
    ForgetReleased();
    const int code = key.getKeyCode();
    auto& codes = held();
    if (std::find (codes.begin(), codes.end(), code) != codes.end())
        return true;
    codes.push_back (code);
    return false;
}

void HeldKeys::ForgetReleased()
{
    auto& codes = held();
    if (codes.empty() || ! keysVisible())
        return;
    codes.erase (std::remove_if (codes.begin(), codes.end(), [] (int code) { return ! juce::KeyPress::isKeyCurrentlyDown (code); }),
                 codes.end());
}

#include "shell/keys/HeldKeys.h"

#include <algorithm>
#include <vector>

namespace
{
/** The key codes that ran a command and were not seen released since: one
    keyboard, so one list for every caller. */
std::vector<int> heldCodes;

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
    if (std::find (heldCodes.begin(), heldCodes.end(), code) != heldCodes.end())
        return true;
    heldCodes.push_back (code);
    return false;
}

void HeldKeys::ForgetReleased()
{
    if (heldCodes.empty() || ! keysVisible())
        return;
    heldCodes.erase (std::remove_if (heldCodes.begin(), heldCodes.end(),
                                     [] (int code) { return ! juce::KeyPress::isKeyCurrentlyDown (code); }),
                     heldCodes.end());
}

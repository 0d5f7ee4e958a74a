/*
 * Looks up the profile folder anew on each call and resolves the name against it.
 */
#include "interpreter/exec/ProfileFileNameCls.h"

#include "core/AppServices.h"

namespace Interpreter
{

bool ProfileFileNameCls::ResolveInProfile (const std::string& nameUtf8, juce::File& file, std::string& message)
{
    const juce::File folder = Corvantix::GetAppServices().GetProfileFolder();
    if (folder == juce::File())
    {
        // An empty path means no folder is set; file is left unchanged here.
        message = "No profile folder";
        return false;
    }
    return Resolve (nameUtf8, folder, file, message);
}

} // namespace Interpreter

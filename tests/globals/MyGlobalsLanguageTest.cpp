// The global object answers the system's translation service from its
// language table, and a language file's typeface reaches the UI font name.
#include "globals/MyGlobalsCls.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
TEST (MyGlobalsLanguage, TranslateServiceAnswersFromTheLanguageTable)
{
    ASSERT_EQ (&Corvantix::GetAppServices(), static_cast<Corvantix::AppServices*> (&MyGlobals));

    CorvantixTest::TempFolder temp;
    ASSERT_TRUE (temp.File ("de.txt").replaceWithText ("(name,Deutsch)\n(font,Test Sans)\nOK=Gut\n"));
    // Loading the file overwrites the font name of the shared global object, so the old name is
    // kept here and put back below.
    const juce::String fontBefore = MyGlobals.GetUIFontName();

    MyGlobals.language.SetLanguageFolder (temp.Folder());
    ASSERT_TRUE (MyGlobals.language.LoadLanguageFile ("de.txt"));
    EXPECT_EQ (Corvantix::Translate ("OK"), "Gut");
    // The file has no entry for this key; the answer is then the part behind the slash.
    EXPECT_EQ (Corvantix::Translate ("Wnd/Work"), "Work");
    EXPECT_EQ (MyGlobals.GetUIFontName(), "Test Sans");

    // Takes the language back out for the tests that follow in this process; a key without a table
    // is again its own translation.
    MyGlobals.language.LoadLanguageFile ("");
    MyGlobals.language.SetLanguageFolder (juce::File());
    MyGlobals.SetUIFontName (fontBefore);
    EXPECT_EQ (Corvantix::Translate ("OK"), "OK");
}

TEST (MyGlobalsLanguage, InstancesOtherThanTheGlobalDoNotTakeTheService)
{
    {
        // The inner scope ends the object's life here, so the service is checked after both
        // construction and destruction.
        MyGlobalsCls other;
        EXPECT_EQ (&Corvantix::GetAppServices(), static_cast<Corvantix::AppServices*> (&MyGlobals));
    }
    EXPECT_EQ (&Corvantix::GetAppServices(), static_cast<Corvantix::AppServices*> (&MyGlobals));
}
}

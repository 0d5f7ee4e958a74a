// The gantry square command through the command table: however its run
// ends, no motor output is left on U or V.
#include "MachineHandlersFixture.h"

#include "handlers/MoveCommands.h"
#include "settings/SettingsStruct.h"

#include <algorithm>

using namespace HandlersTest;

namespace
{
constexpr CommandID gantrySquare = 816;

class GantrySquareCommand : public MachineHandlersTest
{
protected:
    GantrySquareCommand()
    {
        family.Register();
        std::copy (order, order + 9, host.settings.motorOutputOrder);
        host.settings.gantrySquareAxis = 1;
        host.settings.gantrySquareDir = 1;
        commands->RefreshAllStates();
    }

    const int32_t order[9] = { 0, 1, 2, 1, -1, -1, -1, -1, -1 };
    MoveCommands family { Context(), machine };
};
} // namespace

TEST_F (GantrySquareCommand, ARunStoppedBeforeTheScriptsOwnRestoreGivesTheMotorsBack)
{
    host.builtInScript = "(name,Gantry Square)\nM2\n";
    // The run ends where the script had given Y's two outputs to U and V.
    host.runDoes = [this] {
        host.settings.motorOutputOrder[1] = 6;
        host.settings.motorOutputOrder[3] = 7;
    };
    ASSERT_TRUE (Run (gantrySquare));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (host.settings.motorOutputOrder[i], order[i]) << i;
}

TEST_F (GantrySquareCommand, ARunThatEndedNormallyChangesNothing)
{
    host.builtInScript = "(name,Gantry Square)\nM2\n";
    ASSERT_TRUE (Run (gantrySquare));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (host.settings.motorOutputOrder[i], order[i]) << i;
}

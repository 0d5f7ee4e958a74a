#pragma once

#include "controllers/hid/HidDeviceCls.h"
#include "core/StringList.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

/** The wire type of one value of a report; multi-byte values are little-endian. */
enum class HidValueType : int32_t
{
    unknown = 0,
    S1 = 1, S2 = 2, S4 = 3,
    U1 = 4, U2 = 5, U4 = 6,
    FLT = 7, DBL = 8
};

/** The type of a name of Usb.txt ("S1" .. "DBL"); unknown for any other text. */
HidValueType HidValueTypeFromName (const std::string& upperCaseName);
/** Bytes of a type; 0 for unknown. */
int HidValueTypeSize (HidValueType type) noexcept;

/** One value of a report: the variable it goes to or comes from (or "#N", the
    N-th numeric argument of a command), the report id it applies to (read
    items; -1 for write items), its byte position and its type. */
struct HidValueItem
{
    std::string name;
    int32_t reportId = -1;
    int32_t position = 0;
    HidValueType type = HidValueType::unknown;
};

/** What every scripted device shares: the time of the last report any of them
    received (a silent device zeroes its variables only when none has heard
    anything for a second) and the clock, which tests replace. */
struct HidGenericShared
{
    std::function<double()> now;
    double lastReportTime = 0.0;
    bool started = false;
};

/** A USB HID device scripted by Usb.txt: bytes of its input reports go into
    variables of the expression evaluator, expressions run after each report,
    and named commands build output reports from variables or numeric
    arguments, sent when queued, periodically while a condition holds, or (the
    default command) at a fixed period. Runs on the HID thread. */
class HidGenericDevice : public HidDeviceCls
{
public:
    /** A named output report. */
    class HidDeviceCommandCls
    {
    public:
        explicit HidDeviceCommandCls (const std::string& name);
        virtual ~HidDeviceCommandCls() = default;

        const std::string& GetName() const noexcept { return name; }
        void SetWriteSize (int32_t size);
        void SetReportId (int32_t id) noexcept { reportId = id; }
        void SetCommandId (int32_t id) noexcept { commandId = id; }
        void SetCondition (const std::string& text) { condition = text; }
        /** Milliseconds; 0 ends periodic execution. */
        void SetExecTime (double milliseconds) noexcept { execTime = milliseconds / 1000.0; }
        void AddExpression (const std::string& text);
        void AddWriteItem (const std::string& itemName, int32_t position, HidValueType type);

        /** Builds the report in the device's write buffer and writes it: the
            write result, or 0 when the write size is 0 or less. */
        int Write (HidGenericDevice& device, const std::vector<double>& arguments);

        int32_t GetWriteSize() const noexcept { return writeSize; }
        double GetExecTime() const noexcept { return execTime; }

    private:
        friend class HidGenericDevice;

        std::string name;
        int32_t writeSize = bufferSize;
        int32_t reportId = 0;
        int32_t commandId = 0;
        std::vector<HidValueItem> writeItems;
        Corvantix::StringList expressions;
        std::string condition;
        double execTime = 0.0;       ///< seconds
        double lastWriteTime = 0.0;  ///< seconds
    };

    HidGenericDevice (HidBackend& backend, HidGenericShared& shared);
    ~HidGenericDevice() override;

    void Close() override;
    int Update (int timeoutMs) override;
    int UpdateWithCommands (int timeoutMs, std::vector<std::string>& commands) override;

    void SetEvaluator (Corvantix::ExpressionUtils::Evaluator* e) noexcept { evaluator = e; }
    void SetReadSize (int32_t size);
    /** Milliseconds; the period of the default command, 0 never. */
    void SetWriteTime (double milliseconds) noexcept { writeTime = milliseconds / 1000.0; }
    void AddReadItem (const std::string& itemName, int32_t reportId, int32_t position, HidValueType type);
    /** Adds a non-empty text to the read expressions (after every report) or
        the write expressions (before every periodic default write). */
    void AddExpression (const std::string& text, bool readSide);
    HidDeviceCommandCls& GetDefaultCommand() noexcept { return defaultCommand; }
    /** Puts the command into the table, replacing one of the same name; the
        answer is the command as stored. */
    HidDeviceCommandCls& AddCommand (std::unique_ptr<HidDeviceCommandCls> command);
    HidDeviceCommandCls* FindCommand (const std::string& commandName);

    /** Evaluates each text in order; a text that fails is removed for good. */
    void RunExpressions (Corvantix::StringList& list);
    /** Copies the read items' values from the read buffer into their variables. */
    void DecodeReport();

private:
    void queuedCommand (const std::string& text);
    void zeroReadVariables();
    void runPeriodicCommands (double now);

    HidGenericShared& shared;
    Corvantix::ExpressionUtils::Evaluator* evaluator = nullptr;
    int32_t readSize = bufferSize;
    std::vector<HidValueItem> readItems;
    double writeTime = 0.0;  ///< seconds
    Corvantix::StringList readExpressions;
    Corvantix::StringList writeExpressions;
    HidDeviceCommandCls defaultCommand { "Default" };
    std::map<std::string, std::unique_ptr<HidDeviceCommandCls>> commands;
};

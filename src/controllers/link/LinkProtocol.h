#pragma once

#include <cstdint>

/*  The numbers of the packet protocol of the maker's controllers: packet
    layout, status codes of a reply, command numbers with their arguments,
    result codes of the link functions and the device's fixed sizes. They are
    the device's wire format, so they never change with the software. */
namespace LinkProtocol
{
// Packet layout
constexpr int packetSize = 512;             ///< every request, and every reply but a sub-type 4 one over USB
constexpr int shortReplySize = 128;         ///< reply length of a sub-type 4 device over USB
constexpr int headerSize = 8;
constexpr int payloadSize = packetSize - headerSize;
constexpr uint8_t requestMark = 0xBB;
constexpr int offMark = 0;
constexpr int offCommand = 1;
constexpr int offArg1 = 2;
constexpr int offArg2 = 4;
constexpr int offSecondStatus = 5;          ///< in a reply: the device holds a second status block
constexpr int offSequence = 6;
constexpr int offChecksum = 7;
constexpr int offPayload = 8;

// Status codes of a reply (byte 0)
constexpr uint8_t replyAck = 0xAA;
constexpr uint8_t replyRefused = 0xCC;
constexpr uint8_t replyRefusedBusy = 0xCD;
constexpr uint8_t replyDuplicate = 0xCE;

// Sizes of the blocks the link keeps
constexpr int identitySize = 36;
constexpr int statusSize = 224;
constexpr int setupSize = 176;
constexpr int batchSize = payloadSize;      ///< the move batch fills the whole payload

// Results of the link functions
constexpr int resultOk = 0;
constexpr int resultDuplicate = 1;
constexpr int errNullLink = -1;             ///< also an unknown link type or a failed network send
constexpr int errArgument = -2;             ///< command number too large, or a network link of a foreign sub-type
constexpr int errNoLink = -5;
constexpr int errNoReply = -10;             ///< no valid reply after every retry, or an unusable status
constexpr int errNoTransport = -101;
constexpr int errRange = -151;              ///< arguments out of range, or the setup forbids motion

// Link types
constexpr int linkUsb = 1;
constexpr int linkUdp = 2;
constexpr int linkTcp = 3;

// Device model types (sub-types)
constexpr int subTypeBoot4 = 4;             ///< first-generation device, only reached by the firmware update
constexpr int subTypeNetwork = 5;           ///< a network device before it identified itself
constexpr int subTypeLarch9 = 6;
constexpr int subTypeLarch4 = 7;
constexpr int subTypeLarchEco = 8;
constexpr int subTypeLarchDrv = 9;
constexpr int subTypeFirstNet = 5;
constexpr int subTypeLast = 9;

// Commands (number) and their fixed arguments
constexpr int cmdRead = 1;                  ///< argument 2 selects what is read
constexpr int readIdentity = 0;
constexpr int readStatus = 1;
constexpr int readSetup = 2;
constexpr int readStatusB = 3;
constexpr int readFullIdentity = 255;
constexpr int cmdWriteSetup = 2;            ///< argument 2: 1 network parameters, 2 to 13 setup records
constexpr int setupNetParams = 1;
constexpr int cmdEStop = 3;
constexpr int estopOn = 1;
constexpr int estopOff = 2;
constexpr int cmdSetPosition = 16;
constexpr int cmdSequence = 26;
constexpr int sequenceBegin = 128;
constexpr int sequenceAbort = 129;
constexpr int cmdProbe = 31;
constexpr int cmdMove = 32;
constexpr int cmdDelay = 48;
constexpr int cmdOutput = 64;               ///< 65 with the variant; argument 2: 0 on/off, 1 PWM
constexpr int outputPlain = 0;
constexpr int outputPwm = 1;
constexpr int cmdSpindle = 66;
constexpr int cmdSpindleCmd = 68;
constexpr int cmdMist = 70;
constexpr int cmdFlood = 72;
constexpr int cmdOption = 80;
constexpr int cmdMotorsEnable = 81;
constexpr int cmdLimitsEnable = 83;
constexpr int cmdExtOut = 85;
constexpr int cmdSerial = 86;
constexpr int cmdI2C = 87;
constexpr int cmdProbeTrigger = 88;
constexpr int cmdThcTrigger = 89;
constexpr int cmdMemoryCheck = 238;
constexpr int cmdReset = 239;
constexpr int cmdSync = 240;
constexpr int syncNoWait = 0x8000;          ///< argument 1 of a synchronisation that does not wait
constexpr int cmdRevertFirmware = 243;
constexpr int revertArg2 = 105;
constexpr int revertSerialOffset = 480;
constexpr int firstInvalidCommand = 256;

// Setup records (argument 2 of command 2)
constexpr int setupTiming = 2;
constexpr int setupOutputInvert = 3;
constexpr int setupInputInvert = 4;
constexpr int setupLimits = 5;
constexpr int setupJog = 6;
constexpr int setupOptions = 7;
constexpr int setupRecord8 = 8;
constexpr int setupExtension = 9;
constexpr int setupLimitPins = 10;
constexpr int setupSpindle = 11;
constexpr int setupThc = 12;
constexpr int setupDriver = 13;

// Device facts
constexpr int deviceSlots = 128;            ///< command slots of the device's buffer
constexpr int maxDataLength = 480;          ///< data bytes of a bus or port command
constexpr uint32_t stepClockHz = 204000000; ///< the device's step-timer clock
constexpr uint32_t maxTimerFrequency = 102000000;
constexpr double maxCycleTimeSeconds = 0.5;
constexpr int maxDelayMs = 2000000000;
constexpr double maxDelaySeconds = 2000000.0;

// USB identity
constexpr uint16_t usbVendorId = 0x2121;
constexpr uint16_t usbProductId = 0x2130;
constexpr uint8_t usbEndpointOut = 0x01;
constexpr uint8_t usbEndpointIn = 0x81;
constexpr uint8_t usbInterfaceClass = 0xFF;
constexpr int usbEndpointCount = 2;
} // namespace LinkProtocol

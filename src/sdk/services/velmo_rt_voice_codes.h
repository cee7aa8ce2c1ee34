/*
 * Names the numbers that the voice facade exchanges with the native module. The profile and
 * scenario go out through setAudioProfile, while the state and error enums come in with channel
 * events and are handed to the listener. The values are a wire contract, so renumbering a member
 * changes what is sent or how an event is understood. A switch over an incoming value needs a
 * default branch, because a number without a name can arrive.
 */
#pragma once
// The enumerations of real-time voice. All are 32-bit numbers on the wire, both ways, and
// a number the native side sends is passed on whether or not it names a member.

#include <cstdint>

namespace sdk::services {

enum class VelmoAudioProfile : std::int32_t {
  Default = 0,
  SpeechStandard = 1,
  MusicStandard = 2,
  MusicStandardStereo = 3,
  MusicHighQuality = 4,
  MusicHighQualityStereo = 5,
};

enum class VelmoAudioScenario : std::int32_t {
  Default = 0,
  ChatRoomEntertainment = 1,
  Education = 2,
  GameStreaming = 3,
  ShowRoom = 4,
  ChatRoomGaming = 5,
};

// There is no 712 and no member for 0, so a zero-initialized variable holds no named state.
enum class VelmoAudioMixingStateCode : std::int32_t {
  Playing = 710,
  Paused = 711,
  Stopped = 713,
  Failed = 714,
};

// OK is listed last but has the value 0, so compare with OK by name and do not rely on the order
// of the members.
enum class VelmoAudioMixingErrorCode : std::int32_t {
  CanNotOpen = 701,
  TooFrequentCall = 702,
  OInterruptedEOF = 703,
  OK = 0,
};

// Arrives in one event with the streaming error code: state 4 with error 3 reads as Failure with
// ConnectionTimeout.
enum class VelmoRTMPStreamingStateCode : std::int32_t {
  Idle = 0,
  Connecting = 1,
  Running = 2,
  Recovering = 3,
  Failure = 4,
};

// Do not mix these numbers with the general voice errors: TooOften is 6 here and 12 there.
enum class VelmoRTMPStreamingErrorCode : std::int32_t {
  OK = 0,
  InvalidParameters = 1,
  EncryptedStreamNotAllowed = 2,
  ConnectionTimeout = 3,
  InternalServerError = 4,
  RtmpServerError = 5,
  TooOften = 6,
  ReachLimit = 7,
  NotAuthorized = 8,
  StreamNotFound = 9,
  FormatNotSupported = 10,
};

// The numbering has gaps, for example at 8, 16 and 23 to 100, so the values do not suit an array
// index.
enum class VelmoRTVoiceErrorCode : std::int32_t {
  NoError = 0,
  Failed = 1,
  InvalidArgument = 2,
  NotReady = 3,
  NotSupported = 4,
  Refused = 5,
  BufferTooSmall = 6,
  NotInitialized = 7,
  NoPermission = 9,
  TimedOut = 10,
  Canceled = 11,
  TooOften = 12,
  BindSocket = 13,
  NetDown = 14,
  NoBufs = 15,
  JoinChannelRejected = 17,
  LeaveChannelRejected = 18,
  AlreadyInUse = 19,
  Abort = 20,
  InitNetEngine = 21,
  ResourceLimited = 22,
  InvalidAppId = 101,
  InvalidChannelId = 102,
  TokenExpired = 109,
  InvalidToken = 110,
  ConnectionInterrupted = 111,
  ConnectionLost = 112,
  NotInChannel = 113,
  SizeTooLarge = 114,
  BitrateLimit = 115,
  TooManyDataStreams = 116,
  DecryptionFailed = 120,
  WatermarkParam = 124,
  WatermarkPath = 125,
  WatermarkPng = 126,
  WatermarkInfo = 127,
  WatermarkAGRB = 128,
  WatermarkRead = 129,
  EncryptedStreamNotAllowedPublish = 130,
  InvalidUidName = 131,
  CodePublishFailed = 150,
  CodeLoadMediaEngine = 1001,
  CodeStartCall = 1002,
  CodeStartCamera = 1003,
  CodeStartVideoRender = 1004,
  CodeAdmGeneralError = 1005,
  CodeAdmJavaResource = 1006,
  CodeAdmSampleRate = 1007,
  CodeAdmInitPlayout = 1008,
  CodeAdmStartPlayout = 1009,
  CodeAdmStopPlayout = 1010,
  CodeAdmInitRecording = 1011,
  CodeAdmStartRecording = 1012,
  CodeAdmStopRecording = 1013,
  // The run jumps from 1013 to 1015. Without its explicit value this member would become 1014, so
  // keep the numbers written out.
  CodeAdmRuntimePlayoutError = 1015,
  CodeAdmRuntimeRecordingError = 1017,
  CodeAdmRecordAudioFailed = 1018,
  CodeAdmPlayAbnormalFrequency = 1020,
  CodeAdmRecordAbnormalFrequency = 1021,
  CodeAdmInitLoopback = 1022,
  CodeAdmStartLoopback = 1023,
  CodeAdmNoRecordingDevice = 1359,
  CodeAdmNoPlayoutDevice = 1360,
  CodeVdmCameraNotAuthorized = 1501,
  CodeVcmUnknownError = 1600,
  CodeVcmEncoderInitError = 1601,
  CodeVcmEncoderEncodeError = 1602,
  CodeVcmEncoderSetError = 1603,
};

}  // namespace sdk::services

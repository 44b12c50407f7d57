// Power notifications: a message queue that the system fills with power broadcasts.
//
// The engine's power thread looks these functions up by name in "coredll.dll" (device/library_lookup.h); the
// desktop does not have them. CreateMsgQueue needs options of dwSize 20 (sizeof(MSGQUEUEOPTIONS)) and makes a
// queue of at most dwMaxMessages messages of at most cbMaxMessage bytes; its handle can be waited on
// (WaitForSingleObject, WaitForMultipleObjects): it is signalled while a message waits. RequestPowerNotifications
// asks for broadcasts of the given kinds (PBT_* bits) into the queue; a broadcast that finds the queue full, or
// is longer than its message size, is dropped. Headless: scripted power events (HeadlessScriptPower) are the
// broadcasts.
#pragma once

#include "device/win_types.h"

struct MSGQUEUEOPTIONS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwMaxMessages;
  DWORD cbMaxMessage;
  BOOL bReadAccess;
};
static_assert(sizeof(MSGQUEUEOPTIONS) == 20);
constexpr DWORD MSGQUEUE_NOPRECOMMIT = 0x00000001;
constexpr DWORD MSGQUEUE_ALLOW_BROKEN = 0x00000002;
constexpr DWORD MSGQUEUE_MSGALERT = 0x00000001;  // flag of a read message

// A power broadcast as read from the queue: Length bytes of the power state's name follow.
struct POWER_BROADCAST {
  DWORD Message;
  DWORD Flags;
  DWORD Length;
  WCHAR SystemPowerState[1];
};

// Broadcast kinds (Message).
constexpr DWORD PBT_TRANSITION = 0x00000001;
constexpr DWORD PBT_RESUME = 0x00000002;
constexpr DWORD PBT_POWERSTATUSCHANGE = 0x00000004;
constexpr DWORD PBT_POWERINFOCHANGE = 0x00000008;
constexpr DWORD POWER_NOTIFY_ALL = 0xFFFFFFFF;

// Power state flags (Flags of a transition).
constexpr DWORD POWER_STATE_ON = 0x00010000;
constexpr DWORD POWER_STATE_OFF = 0x00020000;
constexpr DWORD POWER_STATE_CRITICAL = 0x00040000;
constexpr DWORD POWER_STATE_BOOT = 0x00080000;
constexpr DWORD POWER_STATE_IDLE = 0x00100000;
constexpr DWORD POWER_STATE_SUSPEND = 0x00200000;
constexpr DWORD POWER_STATE_RESET = 0x00800000;

HANDLE CreateMsgQueue(LPCWSTR name, MSGQUEUEOPTIONS* options);
// Reads the oldest message, waiting up to the time-out (INFINITE: no limit). FALSE on time-out, a bad handle or
// a buffer too small for the message (the message then stays).
BOOL ReadMsgQueue(HANDLE queue, void* buffer, DWORD bufferSize, DWORD* bytesRead, DWORD timeoutMs, DWORD* flags);
BOOL CloseMsgQueue(HANDLE queue);
HANDLE RequestPowerNotifications(HANDLE queue, DWORD kinds);
BOOL StopPowerNotifications(HANDLE notifications);

typedef HANDLE (*CreateMsgQueueProc)(LPCWSTR name, MSGQUEUEOPTIONS* options);
typedef BOOL (*ReadMsgQueueProc)(HANDLE queue, void* buffer, DWORD bufferSize, DWORD* bytesRead, DWORD timeoutMs,
                                 DWORD* flags);
typedef BOOL (*CloseMsgQueueProc)(HANDLE queue);
typedef HANDLE (*RequestPowerNotificationsProc)(HANDLE queue, DWORD kinds);
typedef BOOL (*StopPowerNotificationsProc)(HANDLE notifications);

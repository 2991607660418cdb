// Says to the user that one of their own files could not be written: once per kind of file
// in a session, so a full disk does not bring a message at every settings change.
#pragma once

#include <string>

enum class UserFileKind { Settings, Screenshot, kCount };

// Off until the program turns it on at start-up: tests and tools write settings without a
// window to show a message over.
void EnableUserFileNotices(bool enabled);
void TellUserFileNotWritten(UserFileKind kind, const std::string& path);
// Forgets which kinds were already told (a new session in tests).
void ResetUserFileNotices();

// The login of a web service: the dialog that asks for a user name and a password
// (template 3616), and the session's memory of what was typed there. Credentials live
// only in this memory: never in a file, the preferences, a log, a message or a statement
// text; they are wiped when they are replaced, forgotten, and at exit.
#pragma once

#include <string>

namespace cv {

// Runs the login dialog: the prompt, and the user name and password as given (each cut to
// 127 bytes) in its fields; retry shows the notice of a failed attempt. On OK the typed
// password and user name (blanks and unprintable characters trimmed) are copied back,
// each cut to its buffer, and the answer is 1; Cancel answers 0 and leaves both as given.
unsigned RunServiceLoginDialog(const char *prompt, char *user, int userCapacity, char *password,
                               int passwordCapacity, int retry);

// The session's credentials of a service (its address, compared without regard to case).
void RememberServiceCredentials(const char *service, const char *user, const char *password);
// 1 with the user name and password of the service when the session has them.
int FindServiceCredentials(const char *service, std::string *user, std::string *password);
void ForgetServiceCredentials(const char *service);
// Wipes every credential the session holds (at exit).
void WipeServiceCredentials();
int CountServiceCredentials();
// Overwrites the text's bytes before it is emptied (the compiler may not drop the stores).
void WipeSecretText(std::string *text);

}  // namespace cv

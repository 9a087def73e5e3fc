// The login of the phone agent's FTP server: one pair of settings shared by the ftp_info request
// and every FTP address the program opens.
#pragma once

#include <QString>

// Setting FTPUSER of group SETTING; "vellumar" when the configuration has none.
QString ftpUser();
// Setting FTPPASSWORD of group SETTING; when the configuration has none, eight lower-case letters
// drawn once per run, so no password is built into the program.
QString ftpPassword();

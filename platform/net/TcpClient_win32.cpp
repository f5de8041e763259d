#include "platform/net/TcpClient.h"

// Winsock's numbers already are the numbers the program reports.
int WinsockErrorCode(int e) { return e; }

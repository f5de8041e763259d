// POSIX error numbers as Winsock numbers them, so that the program's tests of error codes and
// its reports read the same on every platform. Winsock numbers the BSD socket errors as
// 10000 + their BSD number; Linux numbers them differently, hence the table.
//
//   POSIX          Winsock             POSIX            Winsock
//   EINTR          10004               ENOTCONN         10057
//   EBADF          10009               ESHUTDOWN        10058
//   EACCES         10013               ETOOMANYREFS     10059
//   EFAULT         10014               ETIMEDOUT        10060 connection timed out
//   EINVAL         10022               ECONNREFUSED     10061
//   EMFILE         10024               ELOOP            10062
//   EWOULDBLOCK    10035               ENAMETOOLONG     10063
//   EINPROGRESS    10036               EHOSTDOWN        10064
//   EALREADY       10037               EHOSTUNREACH     10065
//   ENOTSOCK       10038               EPROTOTYPE       10041
//   EDESTADDRREQ   10039               ENOPROTOOPT      10042
//   EMSGSIZE       10040               EPROTONOSUPPORT  10043
//   EADDRINUSE     10048               ESOCKTNOSUPPORT  10044
//   EADDRNOTAVAIL  10049               EOPNOTSUPP       10045
//   ENETDOWN       10050               EPFNOSUPPORT     10046
//   ENETUNREACH    10051               EAFNOSUPPORT     10047
//   ENETRESET      10052 network dropped connection on reset
//   ECONNABORTED   10053 connection aborted by the local side
//   ECONNRESET     10054 connection reset by the peer
//   EPIPE          10053 a send on a connection the local stack has already given up
//                        (Winsock reports that case as an abort, not as a reset)
//   ENOBUFS        10055               EISCONN          10056
//
// Any other number has no Winsock counterpart and is passed on unchanged (all such numbers are
// far below 10000, so they cannot be taken for one of the above).

#include <cerrno>

#include "platform/net/TcpClient.h"

int WinsockErrorCode(int e) {
    switch (e) {
        case 0: return 0;
        case EINTR: return 10004;
        case EBADF: return 10009;
        case EACCES: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EAGAIN: return 10035;
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        case ENOTSOCK: return 10038;
        case EDESTADDRREQ: return 10039;
        case EMSGSIZE: return 10040;
        case EPROTOTYPE: return 10041;
        case ENOPROTOOPT: return 10042;
        case EPROTONOSUPPORT: return 10043;
        case ESOCKTNOSUPPORT: return 10044;
#if EOPNOTSUPP != ENOTSUP
        case ENOTSUP:
#endif
        case EOPNOTSUPP: return 10045;
        case EPFNOSUPPORT: return 10046;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return 10051;
        case ENETRESET: return wsa::kNetReset;
        case ECONNABORTED: return wsa::kConnAborted;
        case EPIPE: return wsa::kConnAborted;
        case ECONNRESET: return wsa::kConnReset;
        case ENOBUFS: return 10055;
        case EISCONN: return 10056;
        case ENOTCONN: return 10057;
        case ESHUTDOWN: return 10058;
        case ETOOMANYREFS: return 10059;
        case ETIMEDOUT: return wsa::kTimedOut;
        case ECONNREFUSED: return wsa::kConnRefused;
        case ELOOP: return 10062;
        case ENAMETOOLONG: return 10063;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return 10065;
        default: return e;
    }
}

#!/usr/bin/python3
# The FTP server of the client's tests: Debian's pyftpdlib on 127.0.0.1, on a port it chooses
# itself, which it prints as its first line. Run by /usr/bin/python3 (where Debian's module lives):
#   ftp_server.py <root folder> [max connections per address] [data bytes per second]
#                 [folder whose LIST is refused] [seconds between the answer to QUIT and the close]
# Users: "user"/"secret" may do everything (SITE CHMOD included); "reader"/"read" may only list
# and read. Listings show local times; passive ports are taken from 1024 up; names keep their bytes.
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root = sys.argv[1]
per_ip = int(sys.argv[2]) if len(sys.argv) > 2 else 0
rate = int(sys.argv[3]) if len(sys.argv) > 3 else 0
# A server folder (as "/site/docs") that CWD enters but whose LIST gets 550 at once, as a folder
# without read permission does: the client sees a listing fail while its parent listed it.
unlistable = sys.argv[4] if len(sys.argv) > 4 else ""
# A busy server answers QUIT at once but closes the connection only a while later; commands that
# come in meanwhile get no answer.
quit_close_delay = float(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[5] else 0.0


def server_folder(p):
    return "/" + p.strip("/")

authorizer = DummyAuthorizer()
authorizer.add_user("user", "secret", root, perm="elradfmwMT")
authorizer.add_user("reader", "read", root, perm="elr")


class Handler(FTPHandler):
    def ftp_LIST(self, path):
        if unlistable and server_folder(self.fs.fs2ftp(path)) == server_folder(unlistable):
            self.respond("550 Permission denied.")
            return None
        return super().ftp_LIST(path)

    def ftp_QUIT(self, line):
        if quit_close_delay <= 0:
            return super().ftp_QUIT(line)
        self.respond("221 Goodbye.")
        self._quitting = True
        self.call_later(quit_close_delay, self.close)
        return None

    def found_terminator(self):
        if getattr(self, "_quitting", False):
            self._in_buffer = []
            self._in_buffer_len = 0
            return None
        return super().found_terminator()


Handler.authorizer = authorizer
Handler.use_gmt_times = False
# Names keep their bytes both ways, as the usual Unix servers keep them: a name that is no UTF-8
# is stored and listed as sent, not replaced by U+FFFD.
Handler.unicode_errors = "surrogateescape"
Handler.passive_ports = range(1024, 65536)
Handler.banner = "test server ready"
# A refused login is answered after a fifth of a second, not pyftpdlib's three, so the tests that
# log in with a wrong password (RECONNECT makes three tries) stay short.
Handler.auth_failed_timeout = 0.2
if rate > 0:
    class Throttled(ThrottledDTPHandler):
        pass
    Throttled.read_limit = rate
    Throttled.write_limit = rate
    Handler.dtp_handler = Throttled

server = FTPServer(("127.0.0.1", 0), Handler)
server.max_cons_per_ip = per_ip
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()

#!/usr/bin/python3
# The FTP server of the client's tests: Debian's pyftpdlib on 127.0.0.1, on a port it chooses
# itself, which it prints as its first line. Run by /usr/bin/python3 (where Debian's module lives):
#   ftp_server.py <root folder> [max connections per address] [data bytes per second]
# Users: "user"/"secret" may do everything (SITE CHMOD included); "reader"/"read" may only list
# and read. Listings show local times; passive ports are taken from 1024 up; names keep their bytes.
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root = sys.argv[1]
per_ip = int(sys.argv[2]) if len(sys.argv) > 2 else 0
rate = int(sys.argv[3]) if len(sys.argv) > 3 else 0

authorizer = DummyAuthorizer()
authorizer.add_user("user", "secret", root, perm="elradfmwMT")
authorizer.add_user("reader", "read", root, perm="elr")


class Handler(FTPHandler):
    pass


Handler.authorizer = authorizer
Handler.use_gmt_times = False
# Names keep their bytes both ways, as the usual Unix servers keep them: a name that is no UTF-8
# is stored and listed as sent, not replaced by U+FFFD.
Handler.unicode_errors = "surrogateescape"
Handler.passive_ports = range(1024, 65536)
Handler.banner = "test server ready"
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

#!/usr/bin/python3
# The phone agent's FTP server, played by pyftpdlib on 127.0.0.1: serves --root for --user and
# --password, prints the port it listens on, and with --throttle sends at most that many bytes a
# second, so a test can cut a transfer halfway.
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--throttle", type=int, default=0)
args = parser.parse_args()

authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = authorizer
handler.use_encoding = "utf8"
if args.throttle > 0:
    ThrottledDTPHandler.read_limit = args.throttle
    ThrottledDTPHandler.write_limit = args.throttle
    handler.dtp_handler = ThrottledDTPHandler
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
sys.stdout.close()
server.serve_forever(handle_exit=True)

#!/usr/bin/python3
"""The test SMTP server: aiosmtpd on 127.0.0.1 storing every message in a maildir, with an
optional STARTTLS certificate and an optional login. Prints READY once it listens and stops
when its standard input closes."""
import argparse
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import AuthResult, LoginPassword

ap = argparse.ArgumentParser()
ap.add_argument("--port", type=int, required=True)
ap.add_argument("--mailbox", required=True)
ap.add_argument("--cert")
ap.add_argument("--key")
ap.add_argument("--user")
ap.add_argument("--password")
a = ap.parse_args()


def autentica(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == a.user.encode()
          and auth_data.password == a.password.encode())
    return AuthResult(success=ok, handled=False)


kw = {}
if a.cert:
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)
    kw.update(tls_context=ctx, require_starttls=True)
if a.user:
    kw.update(authenticator=autentica, auth_required=True, auth_require_tls=True)
c = Controller(Mailbox(a.mailbox), hostname="127.0.0.1", port=a.port, **kw)
c.start()
print("READY", flush=True)
sys.stdin.read()
c.stop()

#!/usr/bin/python3
"""Prints the messages of a maildir as JSON, read by Python's own e-mail parser: per message
its subject, recipients, sender, text and attachments (file name and bytes in base64)."""
import base64
import email
import email.policy
import json
import mailbox
import sys

salida = []
for m in mailbox.Maildir(sys.argv[1], factory=None, create=True):
    m = email.message_from_bytes(m.as_bytes(), policy=email.policy.default)
    texto, adjuntos = "", []
    for parte in m.walk():
        if parte.is_multipart():
            continue
        nombre = parte.get_filename()
        if nombre:
            adjuntos.append({"nombre": nombre,
                             "datos": base64.b64encode(parte.get_payload(decode=True)).decode()})
        elif parte.get_content_type() == "text/plain":
            texto += parte.get_content()
    salida.append({"asunto": str(m["subject"]), "para": str(m["to"]), "de": str(m["from"]),
                   "texto": texto, "adjuntos": adjuntos})
print(json.dumps(salida))

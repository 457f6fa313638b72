#!/usr/bin/python3
"""A PostgreSQL server's socket, passed through, that loses one answer.

    commit_proxy.py LISTEN_SOCKET SERVER_SOCKET PATTERN

Every connection to LISTEN_SOCKET is passed on to SERVER_SOCKET. Once, on
the first connection that sends a statement holding PATTERN, the COMMIT
that follows is sent on to the server, but its answer is withheld and both
ends are cut, as a network fails after the server committed. "lost" is
then written to standard output. Later connections pass unharmed.
"""
import os
import socket
import struct
import sys
import threading

listen_path, server_path, pattern = sys.argv[1], sys.argv[2], sys.argv[3].encode()
armed = threading.Event()
armed.set()
# The startup packets that have no type byte and are followed by another.
REQUEST_CODES = {80877103, 80877104}  # SSLRequest, GSSENCRequest


def close(*ends):
    for end in ends:
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        end.close()


def answers(server, client, withheld):
    try:
        while True:
            data = server.recv(65536)
            if not data:
                break
            if withheld.is_set():
                # The server answered the COMMIT: it committed. The answer goes nowhere.
                print("lost", flush=True)
                break
            client.sendall(data)
    except OSError:
        pass
    close(server, client)


def serve(client):
    server = socket.socket(socket.AF_UNIX)
    server.connect(server_path)
    withheld = threading.Event()
    threading.Thread(target=answers, args=(server, client, withheld), daemon=True).start()
    pending = b""
    starting = True
    seen = False
    try:
        while True:
            data = client.recv(65536)
            if not data:
                break
            pending += data
            out = b""
            while True:
                if starting:
                    if len(pending) < 8:
                        break
                    length = struct.unpack("!I", pending[:4])[0]
                    if len(pending) < length:
                        break
                    message, pending = pending[:length], pending[length:]
                    starting = struct.unpack("!I", message[4:8])[0] in REQUEST_CODES
                    out += message
                    continue
                if len(pending) < 5:
                    break
                length = struct.unpack("!I", pending[1:5])[0]
                if len(pending) < 1 + length:
                    break
                message, pending = pending[: 1 + length], pending[1 + length:]
                if armed.is_set() and pattern in message:
                    seen = True
                commit = message[:1] == b"Q" and message[5:].rstrip(b"\0").strip().upper() == b"COMMIT"
                if seen and commit and armed.is_set():
                    armed.clear()
                    withheld.set()
                out += message
            if out:
                server.sendall(out)
    except OSError:
        pass
    if not withheld.is_set():
        close(server, client)


def main():
    if os.path.exists(listen_path):
        os.unlink(listen_path)
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(listen_path)
    os.chmod(listen_path, 0o777)
    listener.listen(16)
    print("ready", flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client,), daemon=True).start()


main()

#!/usr/bin/python3
"""Writes the encrypted-file fixtures with an independent implementation of the format:
Python's hashlib SHA-1 and the cryptography package's Blowfish, chained by hand.
Run from this folder; the outputs are committed."""
import hashlib
import warnings

warnings.filterwarnings("ignore")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402


def seal(plain: bytes, pass_phrase: bytes) -> bytes:
    key = hashlib.sha1(pass_phrase).digest() + b"\xff" * 12
    ecb = Cipher(algorithms.Blowfish(key), modes.ECB()).encryptor()
    E = ecb.update
    iv = E(b"\xff" * 8)

    def cbc(data: bytes) -> bytes:
        cv, out = iv, bytearray()
        full = len(data) - len(data) % 8
        for i in range(0, full, 8):
            cv = E(bytes(a ^ b for a, b in zip(data[i:i + 8], cv)))
            out += cv
        if len(data) % 8:
            pad = E(cv)
            out += bytes(a ^ b for a, b in zip(data[full:], pad))
        return bytes(out)

    return cbc(key) + cbc(plain)


plain = b"".join(b"Habitor fixture line %d\r\n" % i for i in range(400)) + bytes(range(256)) + b"tail!"
open("plain.bin", "wb").write(plain)
open("plain_MT7RW.enc", "wb").write(seal(plain, b"MT7RW"))
# "Kristall-\u00e9\u20ac" in Windows-1252.
open("plain_kristall.enc", "wb").write(seal(plain, "Kristall-\u00e9\u20ac".encode("cp1252")))
open("empty_MT7RW.enc", "wb").write(seal(b"", b"MT7RW"))

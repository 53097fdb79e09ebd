"""Receives a YModem-G batch from the standard input into the current folder: lrzsz can send one, but never asks."""
import binascii
import os
import sys

SOH, STX, EOT, ACK = b"\x01", b"\x02", b"\x04", b"\x06"
line = sys.stdin.buffer


def read_block(number):
    """The block's data, or None at the end of a file."""
    start = line.read(1)
    if start == EOT:
        return None
    length = {SOH: 128, STX: 1024}[start]
    block = line.read(2 + length + 2)
    if block[:2] != bytes([number % 256, 255 - number % 256]) or binascii.crc_hqx(block[2:], 0) != 0:
        sys.exit(f"block {number} is damaged")
    return block[2:-2]


def receive_file():
    """False at the end of the batch."""
    os.write(1, b"G")
    name, fields = read_block(0).split(b"\0")[:2]
    if not name:
        return False
    os.write(1, b"G")
    with open(name, "wb") as file:
        number = 1
        while data := read_block(number):
            file.write(data)
            number += 1
        file.truncate(min(file.tell(), int(fields.split()[0])))
    os.write(1, ACK)
    return True


while receive_file():
    pass

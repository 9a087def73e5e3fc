#!/usr/bin/python3
"""Writes place.dat, the phone-number place table, from the Chinese data of Debian's python3-phonenumbers.

Layout (little-endian, names UTF-16LE in 32-byte slots):
  header   four unsigned 16-bit counts: mobile ranges M, fixed-line entries F, place names P, card types C
  M x 8    mobile ranges sorted by start key; word A: span (bits 0-4), area code (5-15), card type (16-31);
           word B: start key (bits 0-19), place name (20-31)
  F x 4    fixed-line entries sorted by area code: area code (bits 0-15), place name (16-31)
  P x 32   place names
  C x 32   card-type names

Fixed-line entries carry the city, mobile ranges the province (the 16-bit range count cannot hold the
city-level split). A mobile key is the six digits after the number's leading 1. Any count or field that
does not fit fails the run, so a data update that outgrows the layout breaks the build instead of
writing a wrong table.
"""
import struct
import sys

from phonenumbers.carrierdata import CARRIER_DATA
from phonenumbers.geodata import GEOCODE_DATA

MUNICIPALITIES = {"北京": 10, "上海": 21, "天津": 22, "重庆": 23}
REGIONS = ("内蒙古", "广西", "宁夏", "新疆", "西藏")
NAME_UNITS = 16
MAX_SPAN = 31


def fail(message):
    sys.stderr.write("placegen: %s\n" % message)
    sys.exit(1)


def short_name(name):
    """A name of at most 16 UTF-16 units: a longer one keeps what precedes its first "、"."""
    if len(name.encode("utf-16-le")) // 2 > NAME_UNITS and "、" in name:
        name = name.split("、", 1)[0]
    if len(name.encode("utf-16-le")) // 2 > NAME_UNITS:
        fail("name too long: %s" % name)
    return name


def province(city):
    """The province part of a city text ("广东省深圳市" -> "广东省", "天津" -> "天津市")."""
    for town in MUNICIPALITIES:
        if city.startswith(town):
            return town + "市"
    if "省" in city:
        return city[: city.index("省") + 1]
    for region in REGIONS:
        if city.startswith(region):
            return region
    return city


def municipality_code(place):
    for town, code in MUNICIPALITIES.items():
        if place == town + "市":
            return code
    return 0


def is_mobile_prefix(digits):
    # Fixed-line codes start with 2-9 or are 10; mobile numbers start with 1 and a second digit of 3-9.
    return digits.startswith("1") and not digits.startswith("10")


def main():
    if len(sys.argv) != 2:
        fail("usage: placegen.py OUTPUT")
    output = sys.argv[1]

    fixed = {}
    mobile_prefixes = []
    for key, names in GEOCODE_DATA.items():
        if not key.startswith("86") or "zh" not in names:
            continue
        digits = key[2:]
        if is_mobile_prefix(digits):
            if len(digits) > 7:
                fail("mobile prefix longer than seven digits: %s" % digits)
            mobile_prefixes.append((digits, names["zh"]))
        else:
            fixed[int(digits)] = short_name(names["zh"])

    # Longest prefix wins: spread shorter prefixes first, longer ones overwrite them.
    mobile = {}
    for digits, city in sorted(mobile_prefixes, key=lambda item: len(item[0])):
        free = 7 - len(digits)
        first = int(digits[1:] + "0" * free) if len(digits) > 1 else 0
        for key in range(first, first + 10 ** free):
            mobile[key] = short_name(province(city))

    carriers = {}
    for key, names in CARRIER_DATA.items():
        if key.startswith("86") and "zh" in names:
            carriers[key[2:]] = short_name(names["zh"])

    def carrier_of(key):
        number = "1%06d" % key
        for length in range(len(number), 0, -1):
            name = carriers.get(number[:length])
            if name is not None:
                return name
        return ""

    places = []
    place_index = {}
    card_types = []
    card_index = {}

    def index_of(name, names, table):
        if name not in table:
            table[name] = len(names)
            names.append(name)
        return table[name]

    ranges = []
    current = None
    for key in sorted(mobile):
        place = index_of(mobile[key], places, place_index)
        card = index_of(carrier_of(key), card_types, card_index)
        if (current is not None and key == current[0] + current[1] + 1 and current[1] < MAX_SPAN
                and current[2] == place and current[3] == card):
            current[1] += 1
            continue
        current = [key, 0, place, card, municipality_code(mobile[key])]
        ranges.append(current)

    fixed_rows = []
    for code in sorted(fixed):
        fixed_rows.append((code, index_of(fixed[code], places, place_index)))

    for count, what in ((len(ranges), "mobile ranges"), (len(fixed_rows), "fixed-line entries"),
                        (len(places), "place names"), (len(card_types), "card types")):
        if count > 0xFFFF:
            fail("%d %s do not fit 16 bits" % (count, what))

    body = bytearray(struct.pack("<4H", len(ranges), len(fixed_rows), len(places), len(card_types)))
    for start, span, place, card, area in ranges:
        if start > 0xFFFFF or place > 0xFFF or card > 0xFFFF or area > 0x7FF or span > MAX_SPAN:
            fail("range at key %d does not fit its fields" % start)
        body += struct.pack("<2I", span | (area << 5) | (card << 16), start | (place << 20))
    for code, place in fixed_rows:
        if code > 0xFFFF or place > 0xFFFF:
            fail("fixed-line entry %d does not fit its fields" % code)
        body += struct.pack("<I", code | (place << 16))
    for name in places + card_types:
        units = name.encode("utf-16-le")
        body += units + b"\0" * (2 * NAME_UNITS - len(units))

    with open(output, "wb") as out:
        out.write(body)
    print("place.dat: %d mobile ranges, %d fixed-line entries, %d places, %d card types"
          % (len(ranges), len(fixed_rows), len(places), len(card_types)))


if __name__ == "__main__":
    main()

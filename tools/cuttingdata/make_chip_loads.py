#!/usr/bin/env python3
"""Writes data/cuttingdata/ChipLoads.tsv, the chip-load table of the
speeds-and-feeds calculator, from the blocks that are given as data and the
scaling rule stated at the head of the file.

Usage: make_chip_loads.py OUTPUT.tsv

Given blocks: Aluminum: Cast (material 0) entire, the HSS drill row (chip
class 1) of Steel: Low Carbon Steel (material 17, shared by the structural
steels 24 to 26), and wax and the four woods (29 to 33) as a row 0 times one
list of row multipliers. Every other value is derived by the rule below.
"""
import sys

DIAMETERS = [0.0625, 0.125, 0.1875, 0.25, 0.375, 0.5, 0.75, 1, 1.5, 2, 3, 4, 5]

ALUMINIUM_CAST = {
    0: [0.00025, 0.00075, 0.001, 0.0015, 0.002, 0.0025, 0.003, 0.004, 0.005, 0.00625, 0.00625, 0.00625, 0.00625],
    1: [0.0005, 0.0015, 0.002, 0.003, 0.004, 0.005, 0.006, 0.008, 0.01, 0.0125, 0.0125, 0.0125, 0.0125],
    2: [0.0005, 0.0015, 0.002, 0.003, 0.004, 0.005, 0.006, 0.008, 0.01, 0.0125, 0.0125, 0.0125, 0.0125],
    3: [0.001, 0.003, 0.004, 0.006, 0.008, 0.013, 0.016, 0.019, 0.022, 0.025, 0.03, 0.037, 0.042],
    4: [0.0002, 0.0002, 0.0002, 0.0002, 0.0003, 0.0005, 0.0008, 0.0012, 0.0012, 0.0015, 0.0015, 0.0015, 0.0015],
    5: [0.0006, 0.0012, 0.0018, 0.0024, 0.0036, 0.0049, 0.0073, 0.009, 0.009, 0.009, 0.009, 0.009, 0.009],
    6: [0.0005, 0.001, 0.0015, 0.002, 0.003, 0.004, 0.006, 0.0075, 0.0075, 0.0075, 0.0075, 0.0075, 0.0075],
    8: [0.0005, 0.0005, 0.0005, 0.001, 0.001, 0.002, 0.0025, 0.0059, 0.0077, 0.0085, 0.0096, 0.0101, 0.0101],
    9: [0.0005, 0.0015, 0.002, 0.003, 0.004, 0.005, 0.006, 0.008, 0.01, 0.0125, 0.0125, 0.0125, 0.0125],
    10: [0.00066, 0.00132, 0.00198, 0.00264, 0.00396, 0.00539, 0.00803, 0.0099, 0.0099, 0.0099, 0.0099, 0.0099, 0.0099],
    11: [0.00055, 0.00165, 0.0022, 0.0033, 0.0044, 0.0055, 0.0066, 0.0088, 0.011, 0.01375, 0.01375, 0.01375, 0.01375],
    12: [0.00072, 0.00144, 0.00216, 0.00288, 0.00432, 0.00588, 0.00876, 0.0108, 0.0108, 0.0108, 0.0108, 0.0108, 0.0108],
    13: [0.00072, 0.00144, 0.00216, 0.00288, 0.00432, 0.00588, 0.00876, 0.0108, 0.0108, 0.0108, 0.0108, 0.0108, 0.0108],
    14: [0.00055, 0.00165, 0.0022, 0.0033, 0.0044, 0.0055, 0.0066, 0.0088, 0.011, 0.01375, 0.01375, 0.01375, 0.01375],
    15: [0.007, 0.007, 0.007, 0.007, 0.007, 0.007, 0.007, 0.008, 0.008, 0.008, 0.008, 0.008, 0.008],
    16: [0.018] * 13,
    17: [0.018] * 13,
}
# No tool reads chip class 7; it repeats the uncoated carbide mill so that no
# row of a cutting class is zero. Chip class 18 has fixed values in the
# calculator and stays zero.
ALUMINIUM_CAST[7] = ALUMINIUM_CAST[6]
ALUMINIUM_CAST[18] = [0.0] * 13

LOW_CARBON_STEEL_DRILL = [0.0005, 0.0015, 0.0021, 0.00275, 0.0036, 0.0045, 0.0065, 0.009, 0.011, 0.0125, 0.0125,
                          0.0125, 0.0125]

WAX_WOOD_ROW0 = {
    29: [0.0004275, 0.0023085, 0.00286425, 0.00342, 0.0041895, 0.004959, 0.006498, 0.00684, 0.01026, 0.01368, 0.02052,
         0.02736, 0.0342],
    30: [0.0009375, 0.0050625, 0.00628125, 0.0075, 0.0091875, 0.010875, 0.01425, 0.015, 0.0225, 0.03, 0.045, 0.06, 0.075],
    31: [0.0035375, 0.007075, 0.007325, 0.008325, 0.008825, 0.009825, 0.011325, 0.011325, 0.011325, 0.011325, 0.011325,
         0.011325, 0.011325],
    32: [0.0043275, 0.008655, 0.008955, 0.009255, 0.009855, 0.010755, 0.012405, 0.012405, 0.012405, 0.012405, 0.012405,
         0.012405, 0.012405],
    33: [0.001875, 0.00565, 0.006775, 0.0079, 0.00965, 0.0114, 0.0149, 0.0171, 0.0246, 0.0321, 0.0471, 0.0621, 0.0771],
}
WAX_WOOD_MULTIPLIERS = [1, 2, 2, 4, 2 / 15, 1.6, 4 / 3, 47 / 15, 2 / 3, 2, 1.76, 2.2, 1.92, 1.92, 2.2, 14 / 3, 12, 12, 0]

# Typical Brinell hardness of the work materials 0 to 28 (0: none given).
TYPICAL_BHN = [90, 85, 145, 245, 225, 397.5, 0, 125, 0, 250, 100, 140, 0, 0, 172.5, 375, 295, 175, 255, 235, 280, 245,
               195, 475, 130, 140, 150, 265, 356.5]
NAMES = ["Aluminum: Cast", "Aluminum: Wrought", "Brass", "Cast Iron: Ductile", "Cast Iron: Gray",
         "Cobalt Chrome (ASTM F75, ISO 5832-4)", "Composite (PCB, Fiberglass)", "Copper Alloy", "Graphite",
         "Nickel Alloy (High Temp)", "Magnesium Alloy", "Nickel Alloy", "Plastics: Hard (ABS, Nylon, Foam)",
         "Plastics: Soft (Acetal, HDPE, PEEK)", "Stainless: Austenitic (316)", "Stainless: Martensitic (420)",
         "Stainless: Martensitic (17/4PH)", "Steel: Low Carbon Steel (AISI 1020, DIN 1.0402)",
         "Steel: Low Carbon Alloy (AISI 8620, DIN 1.6523)", "Steel: Medium Carbon Steel (AISI 1045, DIN 1.1191)",
         "Steel: Medium Carbon Alloy (AISI 4130, DIN 1.7218)", "Steel: High Carbon Steel (AISI 1090, DIN 1.1282)",
         "Steel: High Carbon Alloy (AISI 52100, DIN 1.7230)", "Steel: Tool Steel (AISI H13, DIN 1.2344)",
         "Steel: Structural Steel (A283C, S235)", "Steel: Structural Steel (A570Gr40, S275)",
         "Steel: Structural Steel (A572Gr50, S355)", "Titanium Alloy", "Tungsten Alloy", "Wax", "Wood: Hardwood",
         "Wood: MDF", "Wood: Plywood", "Wood: Softwood"]

REFERENCE_BHN = 90.0
FACTOR_CAP = 1.25


def factor(material):
    bhn = TYPICAL_BHN[material]
    if bhn <= 0:
        return 1.0
    return min(FACTOR_CAP, (REFERENCE_BHN / bhn) ** 0.5)


def block(material):
    if material in WAX_WOOD_ROW0:
        return {k: [v * m for v in WAX_WOOD_ROW0[material]] for k, m in enumerate(WAX_WOOD_MULTIPLIERS)}
    f = factor(material)
    rows = {k: [v * f for v in ALUMINIUM_CAST[k]] for k in range(19)}
    if material == 17:
        rows[1] = list(LOW_CARBON_STEEL_DRILL)
    return rows


HEAD = """\
# Chip loads of the speeds-and-feeds calculator, inches per tooth, by work
# material and chip class (rows) and tool diameter in inches (columns).
#
# Rule for the blocks not given as data: each work material's block is the
# block of Aluminum: Cast (material 0) times sqrt(90 / the material's typical
# Brinell hardness), capped at 1.25, with a factor of 1 for the materials
# rated without a Brinell value (composite, graphite, plastics). A harder
# metal takes a thinner chip in proportion to the square root of its hardness,
# so a harder material of a group never gets a larger chip than a softer one
# and every block keeps the diameter shape of the given one.
#
# Given as data and kept as they are: the whole block of material 0 (its chip
# class 7, which no tool reads, repeats class 6), the HSS drill row (class 1)
# of Steel: Low Carbon Steel (material 17), and wax and the woods (29 to 33).
# Materials 24, 25 and 26 read the block of material 17 and have no rows of
# their own. Chip class 18 is fixed in the calculator; its rows are 0.
#
# Written by tools/cuttingdata/make_chip_loads.py; edit that script, not this
# file. Columns: material, chip class, then the 13 diameters.
"""


def number(v):
    text = "%.6g" % v
    return text


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = [HEAD.rstrip("\n"), "material\tclass\t" + "\t".join(number(d) for d in DIAMETERS)]
    for material in range(34):
        if material in (24, 25, 26):
            continue
        rows = block(material)
        lines.append("# %d %s" % (material, NAMES[material]))
        for k in range(19):
            lines.append("%d\t%d\t%s" % (material, k, "\t".join(number(v) for v in rows[k])))
    with open(sys.argv[1], "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

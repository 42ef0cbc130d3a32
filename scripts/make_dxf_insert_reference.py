#!/usr/bin/python3
"""A drawing of blocks inserted turned, scaled, mirrored and nested, made by ezdxf (Debian
python3-ezdxf, the oracle), and where ezdxf places every entity of every insert.

The script writes, in core/tests/interchange/data/dxf/:

  ezdxf_inserts.dxf         a block PARTS (a line, a point, a circle, an arc, two
                            ellipses, a rectangle and a bent polyline, a solid, a 3D
                            face, a hatch, TEXT
                            entities with several justifications, an aligned and a fitted
                            TEXT, two MTEXT) inserted at several angles, scales and
                            mirrors; a block SHAPES (the same without texts) inserted with
                            unequal scales; a block OUTER holding an insert of a block
                            INNER, itself inserted turned and mirrored; and at the top
                            level an aligned and a fitted TEXT
  ezdxf_inserts.ezdxf.csv   one line per row the import makes, in the order it makes them
                            (the drawing's order, an insert's block depth first):
     G,kind,xmin,ymin,xmax,ymax                  an entity's extents as ezdxf.bbox gives
                                                 them for the entity ezdxf places (of a
                                                 circle or arc, its construction arc's box)
     T,text,degrees,x1,y1,x2,y2,x3,y3,x4,y4       a text: the angle it reads at and the four
                                                 corners of its box

A text's box is ezdxf's layout of the text in its block (ezdxf's monospaced font, with the
characters narrowed to our import's width, two thirds of the cap height, and an aligned
text made as high as that width makes it), carried into the drawing by ezdxf's own matrix
of the insert. The angle is the direction ezdxf gives the placed text's baseline; a text
that an insert mirrors reads, in our import, along the same box forwards: of that direction
and its reverse, the one nearer upright (cosine not negative).

It also writes a drawing of traces (whose width the import turns into the line's pen
width) in a block inserted at several scales, unequal, mirrored and nested, and ezdxf's
placement of each trace:

  ezdxf_insert_widths.dxf          a block TRACES of traces across x and across y, inserted
                                   at scales 1, 2, 3, (3, 0.5), (0.5, 3), mirrored, turned,
                                   and inside a block NEST inserted scaled again
  ezdxf_insert_widths.ezdxf.csv    one line per trace, in the order the import makes them:
     W,x1,y1,x2,y2,width     the line from the mid-point of the placed corners 1 and 2 to
                             that of corners 3 and 4, and the placed width (the distance
                             between corners 1 and 2 as ezdxf places them)

The import tests read the drawings and compare with these files; no test runs ezdxf.
Usage: scripts/make_dxf_insert_reference.py [placement] [widths]   (both by default)
"""
import math
import os
import sys

import ezdxf

ezdxf.options.use_matplotlib = False

from ezdxf import bbox, disassemble  # noqa: E402
from ezdxf.enums import TextEntityAlignment  # noqa: E402
from ezdxf.math import Matrix44, Vec3  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "core", "tests", "interchange", "data", "dxf")
DRAWING = os.path.join(DATA, "ezdxf_inserts.dxf")
CHAR_WIDTH = 2.0 / 3.0  # of the cap height, as our import measures a character
DESCENT = 1.0 / 3.0


def along(start, length, degrees):
    """The point `length` from `start` in the direction `degrees` (texts turned by whole
    tenths of a degree, as the table keeps their angles)."""
    a = math.radians(degrees)
    return (start[0] + length * math.cos(a), start[1] + length * math.sin(a))


def add_texts(block):
    for text, at, height, degrees, align, width in (
            ("left", (1, 7), 1.0, 0, "LEFT", 1.0),
            ("centre", (6, 8), 0.8, 15, "CENTER", 1.0),
            ("right", (10, 6), 1.2, -30, "RIGHT", 0.8),
            ("middle", (5, 10), 1.0, 90, "MIDDLE", 1.0),
            ("top left", (0, 12), 0.6, 0, "TOP_LEFT", 1.0)):
        t = block.add_text(text, dxfattribs={"height": height, "rotation": degrees, "width": width})
        t.set_placement(at, align=TextEntityAlignment[align])
        if align != "LEFT":
            t.dxf.insert = (at[0] - 1, at[1] - 0.5)  # where another font would start it
    t = block.add_text("aligned", dxfattribs={"height": 1.0})
    t.set_placement((0, -6), along((0, -6), 7, 15), align=TextEntityAlignment.ALIGNED)
    t = block.add_text("fitted", dxfattribs={"height": 0.9})
    t.set_placement((0, -8), (9, -8), align=TextEntityAlignment.FIT)
    block.add_mtext("mtext_tl", dxfattribs={"char_height": 0.7, "insert": (12, 3), "attachment_point": 1,
                                            "rotation": 20})
    block.add_mtext("mtext_mc", dxfattribs={"char_height": 0.5, "insert": (12, -2), "attachment_point": 5,
                                            "text_direction": (0, 1, 0)})


def add_shapes(block):
    block.add_line((0, 0), (6, 2))
    block.add_point((1, 5))
    block.add_circle((4, 4), 1.5)
    block.add_arc((8, 3), 2, 20, 130)
    block.add_ellipse((3, -3), major_axis=(3, 1), ratio=0.5)
    block.add_ellipse((9, -3), major_axis=(0, 2), ratio=0.4, start_param=0.3, end_param=2.5)
    block.add_lwpolyline([(0, 0), (4, 0), (4, 2), (0, 2)], close=True)
    block.add_lwpolyline([(5, 0), (7, -1), (9, 1)])
    block.add_solid([(10, 0), (12, 0), (10, 2), (12, 3)])
    block.add_3dface([(0, -6), (3, -6), (3.5, -4), (0.5, -5)])
    hatch = block.add_hatch(color=3)
    hatch.paths.add_polyline_path([(5, -6), (8, -6), (8, -4), (6, -3.5)], is_closed=True)


def make_drawing():
    doc = ezdxf.new("R2000")
    doc.header["$EXTMIN"] = (0, 0, 0)
    doc.header["$EXTMAX"] = (200, 200, 0)
    parts = doc.blocks.new("PARTS", base_point=(2, 1))
    add_shapes(parts)
    add_texts(parts)
    shapes = doc.blocks.new("SHAPES", base_point=(1, -1))
    add_shapes(shapes)
    inner = doc.blocks.new("INNER", base_point=(0, 0))
    inner.add_line((0, 0), (3, 1))
    inner.add_arc((2, 2), 1, 0, 90)
    inner.add_circle((4, 0), 0.5)
    t = inner.add_text("inner right", dxfattribs={"height": 0.5, "rotation": 10})
    t.set_placement((5, 1), align=TextEntityAlignment.RIGHT)
    inner.add_mtext("inner_m", dxfattribs={"char_height": 0.4, "insert": (1, 3), "attachment_point": 7})
    outer = doc.blocks.new("OUTER", base_point=(1, 1))
    outer.add_line((0, 0), (0, 4))
    outer.add_blockref("INNER", (3, 2), dxfattribs={"rotation": 45, "xscale": 0.5, "yscale": -0.5})
    outer.add_text("outer", dxfattribs={"height": 0.8, "insert": (0, 5), "rotation": 5})
    msp = doc.modelspace()
    for block, at, degrees, xs, ys in (
            ("PARTS", (20, 20), 0, 1, 1),
            ("PARTS", (60, 20), 30, 1, 1),
            ("PARTS", (110, 20), 90, 2, 2),
            ("PARTS", (160, 30), 0, -1, 1),
            ("PARTS", (30, 70), 45, -1, 1),
            ("PARTS", (70, 80), 0, 1, -1),
            ("PARTS", (130, 90), 200, 1.5, 1.5),
            ("PARTS", (170, 80), 120, -0.8, 0.8),
            ("SHAPES", (20, 120), 0, 2, 0.5),
            ("SHAPES", (70, 130), 30, 2, 0.5),
            ("SHAPES", (120, 130), 0, -1, 3),
            ("OUTER", (30, 170), 30, 1.5, 1.5),
            ("OUTER", (90, 170), 0, -1, 1),
            ("OUTER", (150, 170), 250, 2, -2)):
        msp.add_blockref(block, at, dxfattribs={"rotation": degrees, "xscale": xs, "yscale": ys})
    t = msp.add_text("top aligned", dxfattribs={"height": 2.0})
    t.set_placement((100, 185), along((100, 185), 30, 20), align=TextEntityAlignment.ALIGNED)
    t = msp.add_text("top fitted", dxfattribs={"height": 1.5, "rotation": 75})
    t.set_placement((150, 190), along((150, 190), 40, -10), align=TextEntityAlignment.FIT)
    doc.saveas(DRAWING)


def vertices(entity):
    return [Vec3(v) for v in disassemble.make_primitive(entity).vertices()][:4]


def narrowed(points, anchor, degrees, along, across):
    """The box with its extent along the baseline (from the anchor) times `along` and its
    extent square to it times `across`."""
    u = Vec3.from_deg_angle(degrees)
    out = []
    for p in points:
        d = p - anchor
        a = d.dot(u)
        perp = d - u * a
        out.append(anchor + u * (a * along) + perp * across)
    return out


def local_box(entity):
    """ezdxf's layout of a text in its block, with our character widths."""
    box = vertices(entity)
    if entity.dxftype() == "MTEXT":
        return narrowed(box, Vec3(entity.dxf.insert), entity.get_rotation(), CHAR_WIDTH, 1)
    align = entity.get_align_enum()
    start = Vec3(entity.dxf.insert)
    if align == TextEntityAlignment.FIT:
        return box
    if align == TextEntityAlignment.ALIGNED:
        run = Vec3(entity.dxf.align_point) - start
        # The same run with narrower characters: the text grows in height instead.
        return narrowed(box, start, run.angle_deg, 1, 1 / CHAR_WIDTH)
    anchor = Vec3(entity.get_placement()[1])
    return narrowed(box, anchor, entity.dxf.rotation, CHAR_WIDTH, 1)


def reading_angle(placed):
    """The direction the placed text reads in, made forwards when the insert mirrored it."""
    degrees = placed.get_rotation() if placed.dxftype() == "MTEXT" else placed.dxf.rotation
    if placed.dxftype() == "TEXT" and placed.get_align_enum() in (TextEntityAlignment.ALIGNED,
                                                                    TextEntityAlignment.FIT):
        degrees = (Vec3(placed.dxf.align_point) - Vec3(placed.dxf.insert)).angle_deg
    direction = placed.ocs().to_wcs(Vec3.from_deg_angle(degrees)) if placed.dxftype() == "TEXT" \
        else Vec3.from_deg_angle(degrees)
    if placed.dxftype() == "MTEXT" and placed.dxf.hasattr("text_direction"):
        direction = Vec3(placed.dxf.text_direction)
    mirrored = placed.dxf.extrusion.z < 0
    angle = math.degrees(math.atan2(direction.y, direction.x))
    if mirrored:
        c = math.cos(math.radians(angle))
        if c < -1e-9 or (abs(c) <= 1e-9 and math.sin(math.radians(angle)) < 0):
            angle += 180
    return angle % 360


def extents(placed):
    """ezdxf's extents of a placed entity: of a circle or arc in a plane facing up or down,
    the exact box of ezdxf's construction arc in that plane (bbox draws curves as lines)."""
    if placed.dxftype() in ("ARC", "CIRCLE") and abs(abs(placed.dxf.extrusion.z) - 1) < 1e-12:
        if placed.dxftype() == "ARC":
            box = placed.construction_tool().bounding_box
            corners = list(placed.ocs().points_to_wcs([box.extmin, box.extmax]))
        else:
            c, r = Vec3(placed.dxf.center), placed.dxf.radius
            corners = list(placed.ocs().points_to_wcs([c - Vec3(r, r), c + Vec3(r, r)]))
        xs = [p.x for p in corners]
        ys = [p.y for p in corners]
        return min(xs), min(ys), max(xs), max(ys)
    box = bbox.extents([placed], fast=False)
    return box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y


def rows_of(entities, out):
    """The rows of (entity, entity as ezdxf places it, ezdxf's matrix of its insert)
    triples, nested inserts depth first."""
    for local, placed, m in entities:
        kind = local.dxftype()
        if kind in ("ATTDEF", "ATTRIB"):
            continue
        if kind == "INSERT":
            block = local.doc.blocks[local.dxf.name]
            inner = list(zip(block, placed.virtual_entities(), [placed.matrix44()] * len(block)))
            rows_of(inner, out)
            continue
        if kind in ("TEXT", "MTEXT"):
            corners = [m.transform(p) for p in local_box(local)]
            # ezdxf's own placement of the text agrees with its matrix.
            if placed.dxftype() == "TEXT":
                at = placed.ocs().to_wcs(placed.dxf.insert)
            else:
                at = Vec3(placed.dxf.insert)
            if (m.transform(local.dxf.insert) - at).magnitude > 1e-9:
                raise SystemExit("ezdxf places %r apart from its matrix" % local.dxf.get("text", kind))
            text = local.dxf.text if kind == "TEXT" else local.text
            values = [reading_angle(placed)]
            for p in corners:
                values += [p.x, p.y]
            out.append("T,%s,%s" % (text, ",".join("%.10g" % v for v in values)))
            continue
        out.append("G,%s,%s" % (kind, ",".join("%.10g" % v for v in extents(placed))))


WIDTHS = os.path.join(DATA, "ezdxf_insert_widths.dxf")


def add_traces(block):
    # Across x (corners 1 and 2 apart in y) and across y, of widths 0.4 and 0.3.
    block.add_trace([(0, -0.2), (0, 0.2), (5, -0.2), (5, 0.2)])
    block.add_trace([(7, 0), (7.3, 0), (7, 4), (7.3, 4)])


def make_width_drawing():
    doc = ezdxf.new("R2000")
    doc.header["$EXTMIN"] = (0, 0, 0)
    doc.header["$EXTMAX"] = (200, 200, 0)
    traces = doc.blocks.new("TRACES", base_point=(1, 1))
    add_traces(traces)
    nest = doc.blocks.new("NEST", base_point=(0, 0))
    nest.add_blockref("TRACES", (2, 2), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
    msp = doc.modelspace()
    add_traces(msp)
    for block, at, degrees, xs, ys in (
            ("TRACES", (20, 20), 0, 1, 1),
            ("TRACES", (50, 20), 0, 2, 2),
            ("TRACES", (90, 20), 0, 3, 3),
            ("TRACES", (20, 60), 0, 3, 0.5),
            ("TRACES", (70, 60), 0, 0.5, 3),
            ("TRACES", (110, 60), 90, 3, 0.5),
            ("TRACES", (20, 110), 0, -2, 2),
            ("TRACES", (70, 110), 45, 2, -2),
            ("NEST", (120, 110), 0, 1.5, 1.5),
            ("NEST", (20, 160), 60, 0.5, 0.5)):
        msp.add_blockref(block, at, dxfattribs={"rotation": degrees, "xscale": xs, "yscale": ys})
    doc.saveas(WIDTHS)


def trace_rows(entities, out):
    """The rows of the traces, as ezdxf places them, nested inserts depth first."""
    for e in entities:
        if e.dxftype() == "INSERT":
            trace_rows(list(e.virtual_entities()), out)
            continue
        if e.dxftype() != "TRACE":
            continue
        ocs = e.ocs()
        c = [ocs.to_wcs(Vec3(e.dxf.get("vtx%d" % k))) for k in range(4)]
        a = (c[0] + c[1]) / 2
        b = (c[2] + c[3]) / 2
        out.append("W,%s" % ",".join("%.10g" % v for v in (a.x, a.y, b.x, b.y, (c[1] - c[0]).magnitude)))


def main(argv):
    wanted = set(argv[1:]) or {"placement", "widths"}
    if "placement" in wanted:
        make_drawing()
        doc = ezdxf.readfile(DRAWING)
        out = []
        rows_of([(e, e, Matrix44()) for e in doc.modelspace()], out)
        with open(os.path.join(DATA, "ezdxf_inserts.ezdxf.csv"), "w", encoding="utf-8") as f:
            f.write("\n".join(out) + "\n")
        print(len(out), "rows")
    if "widths" in wanted:
        make_width_drawing()
        doc = ezdxf.readfile(WIDTHS)
        out = []
        trace_rows(list(doc.modelspace()), out)
        with open(os.path.join(DATA, "ezdxf_insert_widths.ezdxf.csv"), "w", encoding="utf-8") as f:
            f.write("\n".join(out) + "\n")
        print(len(out), "trace rows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

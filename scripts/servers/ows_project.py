#!/usr/bin/env python3
"""Writes the QGIS project and the MapServer mapfile of the loopback map servers.

Usage: ows_project.py DATA_DIR QGS_PATH MAP_PATH MAPSERVER_URL
Every layer is a GeoPackage file DATA_DIR/<name>.gpkg in EPSG:4326 with one table <name>.
Both servers draw each layer with the same plain symbols.
"""
import sys
from xml.sax.saxutils import escape, quoteattr

LAYERS = [
    # name, geometry, fill, outline, wfs-t
    ("countries", "Polygon", "200,220,180", "60,60,60", False),
    ("states", "Polygon", "240,210,170", "90,60,30", False),
    ("places", "Point", "200,30,30", "0,0,0", False),
    ("edits", "Point", "30,30,200", "0,0,0", True),
    # Copies of edits for the other tests that write to the server or count its features,
    # each its own: tests in shards run at once saw each other's features.
    ("edits_refused", "Point", "30,30,200", "0,0,0", True),
    ("edits_renamed", "Point", "30,30,200", "0,0,0", True),
    ("edits_texts", "Point", "30,30,200", "0,0,0", True),
    ("edits_proxied", "Point", "30,30,200", "0,0,0", True),
]
CRS = ["EPSG:4326", "EPSG:4269", "EPSG:3857", "EPSG:27700", "CRS:84"]

WGS84 = ("<spatialrefsys><wkt></wkt><proj4>+proj=longlat +datum=WGS84 +no_defs</proj4>"
         "<srsid>3452</srsid><srid>4326</srid><authid>EPSG:4326</authid>"
         "<description>WGS 84</description><projectionacronym>longlat</projectionacronym>"
         "<ellipsoidacronym>EPSG:7030</ellipsoidacronym><geographicflag>true</geographicflag>"
         "</spatialrefsys>")


def symbol(geometry, fill, outline):
    if geometry == "Polygon":
        props = {"color": fill + ",255", "outline_color": outline + ",255", "outline_width": "0.3",
                 "outline_width_unit": "Pixel", "style": "solid", "outline_style": "solid"}
        kind, cls = "fill", "SimpleFill"
    else:
        props = {"color": fill + ",255", "outline_color": outline + ",255", "outline_width": "0",
                 "size": "5", "size_unit": "Pixel", "name": "square", "outline_style": "no"}
        kind, cls = "marker", "SimpleMarker"
    opts = "".join('<Option name=%s type="QString" value=%s/>' % (quoteattr(k), quoteattr(v))
                   for k, v in props.items())
    old = "".join("<prop k=%s v=%s/>" % (quoteattr(k), quoteattr(v)) for k, v in props.items())
    return ('<renderer-v2 type="singleSymbol" symbollevels="0" forceraster="0" enableorderby="0">'
            '<symbols><symbol type="%s" name="0" alpha="1" clip_to_extent="1" force_rhr="0">'
            '<layer class="%s" enabled="1" locked="0" pass="0"><Option type="Map">%s</Option>%s</layer>'
            '</symbol></symbols><rotation/><sizescale/></renderer-v2>' % (kind, cls, opts, old))


def qgis_project(data):
    tree, layers = [], []
    for name, geom, fill, outline, _ in LAYERS:
        lid = name + "_layer"
        source = "%s/%s.gpkg|layername=%s" % (data, name, name)
        tree.append('<layer-tree-layer id="%s" name="%s" source=%s providerKey="ogr" checked="Qt::Checked" '
                    'expanded="1"><customproperties/></layer-tree-layer>' % (lid, name, quoteattr(source)))
        layers.append(
            '<maplayer type="vector" geometry="%s" wkbType="%s" hasScaleBasedVisibilityFlag="0" '
            'autoRefreshEnabled="0" readOnly="0"><extent><xmin>-180</xmin><ymin>-90</ymin><xmax>180</xmax>'
            '<ymax>90</ymax></extent><id>%s</id><datasource>%s</datasource><title>%s</title>'
            '<abstract>The %s of the fixtures</abstract><layername>%s</layername><srs>%s</srs>'
            '<provider encoding="UTF-8">ogr</provider>%s<flags><Identifiable>1</Identifiable>'
            '<Removable>1</Removable><Searchable>1</Searchable></flags></maplayer>'
            % (geom, "MultiPolygon" if geom == "Polygon" else "Point", lid, escape(source), name, name,
               name, WGS84, symbol(geom, fill, outline)))
    ids = "".join("<value>%s_layer</value>" % n for n, *_ in LAYERS)
    wfst = "".join("<value>%s_layer</value>" % n for n, _, _, _, t in LAYERS if t)
    crs = "".join("<value>%s</value>" % c for c in CRS)
    return ('<!DOCTYPE qgis PUBLIC \'http://mrcc.com/qgis.dtd\' \'SYSTEM\'>\n'
            '<qgis projectname="corvane" version="3.22.16-Bialowieza"><title>Corvane test</title>'
            '<projectCrs>%s</projectCrs><layer-tree-group><customproperties/>%s</layer-tree-group>'
            '<projectlayers>%s</projectlayers><properties>'
            '<WMSServiceCapabilities type="bool">true</WMSServiceCapabilities>'
            '<WMSServiceTitle type="QString">Corvane QGIS test server</WMSServiceTitle>'
            '<WMSServiceAbstract type="QString">Fixture tables</WMSServiceAbstract>'
            '<WMSCrsList type="QStringList">%s</WMSCrsList>'
            '<WMSExtent type="QStringList"><value>-180</value><value>-90</value><value>180</value>'
            '<value>90</value></WMSExtent>'
            '<WMSFeatureInfoUseAttributeFormSettings type="bool">false</WMSFeatureInfoUseAttributeFormSettings>'
            '<WFSLayers type="QStringList">%s</WFSLayers>'
            '<WFSTLayers><Update type="QStringList">%s</Update><Insert type="QStringList">%s</Insert>'
            '<Delete type="QStringList">%s</Delete></WFSTLayers>'
            '<WCSLayers type="QStringList"/></properties></qgis>\n'
            % (WGS84, "".join(tree), "".join(layers), crs, ids, wfst, wfst, wfst))


def mapfile(data, url):
    out = ['MAP', '  NAME "corvane"', '  EXTENT -180 -90 180 90', '  SIZE 400 300', '  UNITS DD',
           '  IMAGECOLOR 255 255 255', '  PROJECTION "init=epsg:4326" END',
           '  OUTPUTFORMAT NAME "png" DRIVER AGG/PNG MIMETYPE "image/png" IMAGEMODE RGBA EXTENSION "png" '
           'FORMATOPTION "GAMMA=1" END',
           '  OUTPUTFORMAT NAME "jpeg" DRIVER AGG/JPEG MIMETYPE "image/jpeg" IMAGEMODE RGB EXTENSION "jpg" END',
           '  WEB', '    METADATA',
           '      "ows_title" "Corvane MapServer test server"',
           '      "ows_abstract" "Fixture tables"',
           '      "ows_onlineresource" "%s"' % url,
           '      "ows_srs" "%s"' % " ".join(c for c in CRS if c.startswith("EPSG")),
           '      "ows_enable_request" "*"',
           '      "wms_feature_info_mime_type" "text/html"',
           '    END', '  END']
    for name, geom, fill, outline, _ in LAYERS:
        f = fill.replace(",", " ")
        o = outline.replace(",", " ")
        style = ('STYLE COLOR %s OUTLINECOLOR %s WIDTH 1 END' % (f, o) if geom == "Polygon"
                 else 'STYLE SYMBOL "square" SIZE 5 COLOR %s END' % f)
        out += ['  LAYER', '    NAME "%s"' % name, '    TYPE %s' % geom.upper(), '    STATUS ON',
                '    CONNECTIONTYPE OGR', '    CONNECTION "%s/%s.gpkg"' % (data, name), '    DATA "%s"' % name,
                '    PROJECTION "init=epsg:4326" END', '    TEMPLATE "query"',
                '    METADATA "ows_title" "%s" "ows_abstract" "The %s of the fixtures" "gml_include_items" "all" '
                '"wms_include_items" "all" "gml_featureid" "fid" END' % (name, name),
                '    CLASS NAME "plain" %s END' % style, '  END']
    out += ['  SYMBOL NAME "square" TYPE VECTOR FILLED TRUE POINTS 0 0 0 1 1 1 1 0 0 0 END END', 'END', '']
    return "\n".join(out)


def main():
    data, qgs, mapf, url = sys.argv[1:5]
    with open(qgs, "w") as f:
        f.write(qgis_project(data))
    with open(mapf, "w") as f:
        f.write(mapfile(data, url))


if __name__ == "__main__":
    main()

<?xml version="1.0" encoding="utf-8" ?>
<ogr:FeatureCollection xmlns:ogr="http://ogr.maptools.org/" xmlns:gml="http://www.opengis.net/gml">
  <ogr:featureMember>
    <ogr:sites gml:id="sites.0">
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>2 1</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:name>one</ogr:name>
    </ogr:sites>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:sites gml:id="sites.1">
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>4 3</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:name>two</ogr:name>
    </ogr:sites>
  </ogr:featureMember>
</ogr:FeatureCollection>

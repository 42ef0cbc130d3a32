<?xml version="1.0" encoding="utf-8" ?>
<ogr:FeatureCollection
     xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
     xsi:schemaLocation="http://ogr.maptools.org/ places.xsd"
     xmlns:ogr="http://ogr.maptools.org/"
     xmlns:gml="http://www.opengis.net/gml">
  <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-16.528951 -110.24451</gml:lowerCorner><gml:upperCorner>56.702136 66.311785</gml:upperCorner></gml:Envelope></gml:boundedBy>
                                                                                                                                            
  <ogr:featureMember>
    <ogr:places gml:id="places.0">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-16.528951 -0.546901</gml:lowerCorner><gml:upperCorner>-16.528951 -0.546901</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-16.528951 -0.546901</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>242</ogr:code>
      <ogr:name>Fiji</ogr:name>
      <ogr:pop>2723413.87</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.1">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-6.207729 34.142362</gml:lowerCorner><gml:upperCorner>-6.207729 34.142362</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-6.207729 34.142362</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>834</ogr:code>
      <ogr:name>Tanzania</ogr:name>
      <ogr:pop>942072.07</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.2">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>24.230399 -12.571342</gml:lowerCorner><gml:upperCorner>24.230399 -12.571342</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>24.230399 -12.571342</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>732</ogr:code>
      <ogr:name>W. Sahara</ogr:name>
      <ogr:pop>106183.84</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.3">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>56.702136 -110.24451</gml:lowerCorner><gml:upperCorner>56.702136 -110.24451</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>56.702136 -110.24451</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>124</ogr:code>
      <ogr:name>Canada</ogr:name>
      <ogr:pop>21148070.93</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.4">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>37.236866 -99.314342</gml:lowerCorner><gml:upperCorner>37.236866 -99.314342</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>37.236866 -99.314342</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>840</ogr:code>
      <ogr:name>United States of America</ogr:name>
      <ogr:pop>13855291.90</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.5">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>48.069241 66.311785</gml:lowerCorner><gml:upperCorner>48.069241 66.311785</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>48.069241 66.311785</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>398</ogr:code>
      <ogr:name>Kazakhstan</ogr:name>
      <ogr:pop>4081233.64</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
</ogr:FeatureCollection>

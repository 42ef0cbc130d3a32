<?xml version="1.0" encoding="utf-8" ?>
<ogr:FeatureCollection xmlns:gml="http://www.opengis.net/gml" xmlns:ogr="http://ogr.maptools.org/">
  <gml:featureMember>
    <ogr:roads gml:id="roads.0">
      <ogr:geometryProperty><gml:LineString srsName="EPSG:4326"><gml:coordinates>1.5,2.25 3,4 5.125,6</gml:coordinates></gml:LineString></ogr:geometryProperty>
      <ogr:kind>main</ogr:kind>
      <ogr:lanes>4</ogr:lanes>
    </ogr:roads>
  </gml:featureMember>
  <gml:featureMember>
    <ogr:roads gml:id="roads.1">
      <ogr:geometryProperty><gml:MultiLineString srsName="EPSG:4326"><gml:lineStringMember><gml:LineString><gml:coordinates>0,0 1,1</gml:coordinates></gml:LineString></gml:lineStringMember><gml:lineStringMember><gml:LineString><gml:coordinates>2,2 3,3 4,2</gml:coordinates></gml:LineString></gml:lineStringMember></gml:MultiLineString></ogr:geometryProperty>
      <ogr:kind>side</ogr:kind>
      <ogr:lanes>2</ogr:lanes>
    </ogr:roads>
  </gml:featureMember>
  <gml:featureMember>
    <ogr:roads gml:id="roads.2">
      <ogr:kind>planned</ogr:kind>
      <ogr:lanes>1</ogr:lanes>
    </ogr:roads>
  </gml:featureMember>
  <gml:featureMember>
    <ogr:sites gml:id="sites.0">
      <ogr:geometryProperty><gml:Point><gml:coordinates>10,20</gml:coordinates></gml:Point></ogr:geometryProperty>
      <ogr:label>well</ogr:label>
    </ogr:sites>
  </gml:featureMember>
</ogr:FeatureCollection>

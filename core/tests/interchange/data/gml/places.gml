<?xml version="1.0" encoding="utf-8" ?>
<ogr:FeatureCollection
     xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
     xsi:schemaLocation="http://ogr.maptools.org/ places.xsd"
     xmlns:ogr="http://ogr.maptools.org/"
     xmlns:gml="http://www.opengis.net/gml">
  <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-74.429688 -110.24451</gml:lowerCorner><gml:upperCorner>79.958737 176.517017</gml:upperCorner></gml:Envelope></gml:boundedBy>
                                                                                                                                           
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
  <ogr:featureMember>
    <ogr:places gml:id="places.6">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>41.353168 63.443133</gml:lowerCorner><gml:upperCorner>41.353168 63.443133</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>41.353168 63.443133</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>860</ogr:code>
      <ogr:name>Uzbekistan</ogr:name>
      <ogr:pop>616732.21</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.7">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-6.668105 144.22643</gml:lowerCorner><gml:upperCorner>-6.668105 144.22643</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-6.668105 144.22643</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>598</ogr:code>
      <ogr:name>Papua New Guinea</ogr:name>
      <ogr:pop>469004.51</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.8">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-0.178835 113.268873</gml:lowerCorner><gml:upperCorner>-0.178835 113.268873</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-0.178835 113.268873</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>360</ogr:code>
      <ogr:name>Indonesia</ogr:name>
      <ogr:pop>1829083.83</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.9">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-37.239944 -64.08016</gml:lowerCorner><gml:upperCorner>-37.239944 -64.08016</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-37.239944 -64.08016</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>32</ogr:code>
      <ogr:name>Argentina</ogr:name>
      <ogr:pop>3443208.96</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.10">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-54.016585 -69.83673</gml:lowerCorner><gml:upperCorner>-54.016585 -69.83673</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-54.016585 -69.83673</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>152</ogr:code>
      <ogr:name>Chile</ogr:name>
      <ogr:pop>1068148.02</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.11">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-4.099647 22.390174</gml:lowerCorner><gml:upperCorner>-4.099647 22.390174</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-4.099647 22.390174</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>180</ogr:code>
      <ogr:name>Dem. Rep. Congo</ogr:name>
      <ogr:pop>2339699.01</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.12">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>5.170497 46.793949</gml:lowerCorner><gml:upperCorner>5.170497 46.793949</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>5.170497 46.793949</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>706</ogr:code>
      <ogr:name>Somalia</ogr:name>
      <ogr:pop>488187.06</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.13">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>0.312853 37.51244</gml:lowerCorner><gml:upperCorner>0.312853 37.51244</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>0.312853 37.51244</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>404</ogr:code>
      <ogr:name>Kenya</ogr:name>
      <ogr:pop>593076.45</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.14">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>15.27761 29.615163</gml:lowerCorner><gml:upperCorner>15.27761 29.615163</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>15.27761 29.615163</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>729</ogr:code>
      <ogr:name>Sudan</ogr:name>
      <ogr:pop>1931465.55</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.15">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>15.27761 18.307078</gml:lowerCorner><gml:upperCorner>15.27761 18.307078</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>15.27761 18.307078</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>148</ogr:code>
      <ogr:name>Chad</ogr:name>
      <ogr:pop>1322924.79</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.16">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>18.942846 -72.146528</gml:lowerCorner><gml:upperCorner>18.942846 -72.146528</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>18.942846 -72.146528</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>332</ogr:code>
      <ogr:name>Haiti</ogr:name>
      <ogr:pop>30208.95</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.17">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>18.70081 -70.130327</gml:lowerCorner><gml:upperCorner>18.70081 -70.130327</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>18.70081 -70.130327</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>214</ogr:code>
      <ogr:name>Dominican Rep.</ogr:name>
      <ogr:pop>50929.18</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.18">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>71.200593 -43.380386</gml:lowerCorner><gml:upperCorner>71.200593 -43.380386</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>71.200593 -43.380386</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>643</ogr:code>
      <ogr:name>Russia</ogr:name>
      <ogr:pop>19723615.67</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.19">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>26.685455 -78.395937</gml:lowerCorner><gml:upperCorner>26.685455 -78.395937</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>26.685455 -78.395937</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>44</ogr:code>
      <ogr:name>Bahamas</ogr:name>
      <ogr:pop>17282.31</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.20">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-51.699472 -59.388418</gml:lowerCorner><gml:upperCorner>-51.699472 -59.388418</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-51.699472 -59.388418</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>238</ogr:code>
      <ogr:name>Falkland Is.</ogr:name>
      <ogr:pop>26267.40</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.21">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>79.958737 22.683454</gml:lowerCorner><gml:upperCorner>79.958737 22.683454</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>79.958737 22.683454</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>578</ogr:code>
      <ogr:name>Norway</ogr:name>
      <ogr:pop>1117416.56</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.22">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>71.867461 -39.28309</gml:lowerCorner><gml:upperCorner>71.867461 -39.28309</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>71.867461 -39.28309</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>304</ogr:code>
      <ogr:name>Greenland</ogr:name>
      <ogr:pop>8364292.25</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.23">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-49.153864 69.646369</gml:lowerCorner><gml:upperCorner>-49.153864 69.646369</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-49.153864 69.646369</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>260</ogr:code>
      <ogr:name>Fr. S. Antarctic Lands</ogr:name>
      <ogr:pop>17694.70</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.24">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-8.780418 125.863134</gml:lowerCorner><gml:upperCorner>-8.780418 125.863134</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-8.780418 125.863134</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>626</ogr:code>
      <ogr:name>Timor-Leste</ogr:name>
      <ogr:pop>14936.55</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.25">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-28.40902 26.148396</gml:lowerCorner><gml:upperCorner>-28.40902 26.148396</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-28.40902 26.148396</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>710</ogr:code>
      <ogr:name>South Africa</ogr:name>
      <ogr:pop>1391594.64</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.26">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-29.50072 28.242913</gml:lowerCorner><gml:upperCorner>-29.50072 28.242913</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-29.50072 28.242913</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>426</ogr:code>
      <ogr:name>Lesotho</ogr:name>
      <ogr:pop>31627.37</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.27">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>23.599075 -102.249466</gml:lowerCorner><gml:upperCorner>23.599075 -102.249466</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>23.599075 -102.249466</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>484</ogr:code>
      <ogr:name>Mexico</ogr:name>
      <ogr:pop>2163079.29</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.28">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-32.388225 -55.818494</gml:lowerCorner><gml:upperCorner>-32.388225 -55.818494</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-32.388225 -55.818494</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>858</ogr:code>
      <ogr:name>Uruguay</ogr:name>
      <ogr:pop>210248.80</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.29">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-14.073895 -49.712568</gml:lowerCorner><gml:upperCorner>-14.073895 -49.712568</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-14.073895 -49.712568</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>76</ogr:code>
      <ogr:name>Brazil</ogr:name>
      <ogr:pop>8767524.99</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.30">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-16.39947 -63.638571</gml:lowerCorner><gml:upperCorner>-16.39947 -63.638571</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-16.39947 -63.638571</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>68</ogr:code>
      <ogr:name>Bolivia</ogr:name>
      <ogr:pop>1136791.57</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.31">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-9.247564 -75.874713</gml:lowerCorner><gml:upperCorner>-9.247564 -75.874713</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-9.247564 -75.874713</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>604</ogr:code>
      <ogr:name>Peru</ogr:name>
      <ogr:pop>1334077.39</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.32">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>3.96878 -72.486546</gml:lowerCorner><gml:upperCorner>3.96878 -72.486546</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>3.96878 -72.486546</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>170</ogr:code>
      <ogr:name>Colombia</ogr:name>
      <ogr:pop>1159902.36</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.33">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>8.404976 -81.483773</gml:lowerCorner><gml:upperCorner>8.404976 -81.483773</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>8.404976 -81.483773</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>591</ogr:code>
      <ogr:name>Panama</ogr:name>
      <ogr:pop>76326.19</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.34">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>9.705707 -83.683057</gml:lowerCorner><gml:upperCorner>9.705707 -83.683057</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>9.705707 -83.683057</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>188</ogr:code>
      <ogr:name>Costa Rica</ogr:name>
      <ogr:pop>54806.38</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.35">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>12.88941 -85.574461</gml:lowerCorner><gml:upperCorner>12.88941 -85.574461</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>12.88941 -85.574461</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>558</ogr:code>
      <ogr:name>Nicaragua</ogr:name>
      <ogr:pop>133181.90</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.36">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>14.488032 -87.228701</gml:lowerCorner><gml:upperCorner>14.488032 -87.228701</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>14.488032 -87.228701</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>340</ogr:code>
      <ogr:name>Honduras</ogr:name>
      <ogr:pop>117951.14</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.37">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>13.81524 -88.920473</gml:lowerCorner><gml:upperCorner>13.81524 -88.920473</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>13.81524 -88.920473</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>222</ogr:code>
      <ogr:name>El Salvador</ogr:name>
      <ogr:pop>21555.72</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.38">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>15.791302 -90.33464</gml:lowerCorner><gml:upperCorner>15.791302 -90.33464</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>15.791302 -90.33464</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>320</ogr:code>
      <ogr:name>Guatemala</ogr:name>
      <ogr:pop>113941.32</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.39">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>17.310373 -88.699049</gml:lowerCorner><gml:upperCorner>17.310373 -88.699049</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>17.310373 -88.699049</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>84</ogr:code>
      <ogr:name>Belize</ogr:name>
      <ogr:pop>23095.93</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.40">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>6.48223 -65.426491</gml:lowerCorner><gml:upperCorner>6.48223 -65.426491</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>6.48223 -65.426491</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>862</ogr:code>
      <ogr:name>Venezuela</ogr:name>
      <ogr:pop>918978.70</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.41">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>4.913228 -58.846143</gml:lowerCorner><gml:upperCorner>4.913228 -58.846143</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>4.913228 -58.846143</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>328</ogr:code>
      <ogr:name>Guyana</ogr:name>
      <ogr:pop>211284.01</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.42">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>3.840146 -56.031158</gml:lowerCorner><gml:upperCorner>3.840146 -56.031158</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>3.840146 -56.031158</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>740</ogr:code>
      <ogr:name>Suriname</ogr:name>
      <ogr:pop>145119.74</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.43">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>46.894605 2.099604</gml:lowerCorner><gml:upperCorner>46.894605 2.099604</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>46.894605 2.099604</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>250</ogr:code>
      <ogr:name>France</ogr:name>
      <ogr:pop>896541.52</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.44">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-1.76307 -78.278616</gml:lowerCorner><gml:upperCorner>-1.76307 -78.278616</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-1.76307 -78.278616</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>218</ogr:code>
      <ogr:name>Ecuador</ogr:name>
      <ogr:pop>251635.10</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.45">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>18.301366 -66.445291</gml:lowerCorner><gml:upperCorner>18.301366 -66.445291</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>18.301366 -66.445291</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>630</ogr:code>
      <ogr:name>Puerto Rico</ogr:name>
      <ogr:pop>9743.17</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.46">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>18.023787 -77.151698</gml:lowerCorner><gml:upperCorner>18.023787 -77.151698</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>18.023787 -77.151698</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>388</ogr:code>
      <ogr:name>Jamaica</ogr:name>
      <ogr:pop>13117.64</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.47">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>21.389439 -77.704647</gml:lowerCorner><gml:upperCorner>21.389439 -77.704647</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>21.389439 -77.704647</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>192</ogr:code>
      <ogr:name>Cuba</ogr:name>
      <ogr:pop>123767.61</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.48">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-19.003472 29.320815</gml:lowerCorner><gml:upperCorner>-19.003472 29.320815</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-19.003472 29.320815</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>716</ogr:code>
      <ogr:name>Zimbabwe</ogr:name>
      <ogr:pop>398511.43</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.49">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-22.45883 24.310143</gml:lowerCorner><gml:upperCorner>-22.45883 24.310143</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-22.45883 24.310143</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>72</ogr:code>
      <ogr:name>Botswana</ogr:name>
      <ogr:pop>639934.39</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.50">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-23.254333 17.146071</gml:lowerCorner><gml:upperCorner>-23.254333 17.146071</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-23.254333 17.146071</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>516</ogr:code>
      <ogr:name>Namibia</ogr:name>
      <ogr:pop>893143.55</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.51">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>14.495648 -14.729135</gml:lowerCorner><gml:upperCorner>14.495648 -14.729135</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>14.495648 -14.729135</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>686</ogr:code>
      <ogr:name>Senegal</ogr:name>
      <ogr:pop>201105.17</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.52">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>17.954392 -0.70031</gml:lowerCorner><gml:upperCorner>17.954392 -0.70031</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>17.954392 -0.70031</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>466</ogr:code>
      <ogr:name>Mali</ogr:name>
      <ogr:pop>1297447.94</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.53">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>21.163483 -11.492792</gml:lowerCorner><gml:upperCorner>21.163483 -11.492792</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>21.163483 -11.492792</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>478</ogr:code>
      <ogr:name>Mauritania</ogr:name>
      <ogr:pop>1125212.63</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.54">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>9.236022 2.285389</gml:lowerCorner><gml:upperCorner>9.236022 2.285389</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>9.236022 2.285389</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>204</ogr:code>
      <ogr:name>Benin</ogr:name>
      <ogr:pop>119035.55</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.55">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>17.389923 9.775112</gml:lowerCorner><gml:upperCorner>17.389923 9.775112</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>17.389923 9.775112</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>562</ogr:code>
      <ogr:name>Niger</ogr:name>
      <ogr:pop>1241486.39</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.56">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>8.92713 7.83087</gml:lowerCorner><gml:upperCorner>8.92713 7.83087</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>8.92713 7.83087</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>566</ogr:code>
      <ogr:name>Nigeria</ogr:name>
      <ogr:pop>920862.16</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.57">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>7.226109 13.491519</gml:lowerCorner><gml:upperCorner>7.226109 13.491519</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>7.226109 13.491519</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>120</ogr:code>
      <ogr:name>Cameroon</ogr:name>
      <ogr:pop>464297.77</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.58">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>8.494682 1.119453</gml:lowerCorner><gml:upperCorner>8.494682 1.119453</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>8.494682 1.119453</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>768</ogr:code>
      <ogr:name>Togo</ogr:name>
      <ogr:pop>61788.52</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.59">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>7.815966 -1.087053</gml:lowerCorner><gml:upperCorner>7.815966 -1.087053</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>7.815966 -1.087053</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>288</ogr:code>
      <ogr:name>Ghana</ogr:name>
      <ogr:pop>246564.74</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.60">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>7.540925 -5.68282</gml:lowerCorner><gml:upperCorner>7.540925 -5.68282</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>7.540925 -5.68282</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>384</ogr:code>
      <ogr:name>Côte d'Ivoire</ogr:name>
      <ogr:pop>333761.21</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.61">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>9.951128 -9.657769</gml:lowerCorner><gml:upperCorner>9.951128 -9.657769</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>9.951128 -9.657769</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>324</ogr:code>
      <ogr:name>Guinea</ogr:name>
      <ogr:pop>244266.49</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.62">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>11.884877 -15.037008</gml:lowerCorner><gml:upperCorner>11.884877 -15.037008</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>11.884877 -15.037008</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>624</ogr:code>
      <ogr:name>Guinea-Bissau</ogr:name>
      <ogr:pop>37060.46</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.63">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>6.330746 -9.710145</gml:lowerCorner><gml:upperCorner>6.330746 -9.710145</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>6.330746 -9.710145</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>430</ogr:code>
      <ogr:name>Liberia</ogr:name>
      <ogr:pop>99132.46</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.64">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>8.560692 -11.845036</gml:lowerCorner><gml:upperCorner>8.560692 -11.845036</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>8.560692 -11.845036</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>694</ogr:code>
      <ogr:name>Sierra Leone</ogr:name>
      <ogr:pop>77061.63</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.65">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>12.24116 -1.275573</gml:lowerCorner><gml:upperCorner>12.24116 -1.275573</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>12.24116 -1.275573</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>854</ogr:code>
      <ogr:name>Burkina Faso</ogr:name>
      <ogr:pop>278678.60</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.66">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>6.763194 20.478742</gml:lowerCorner><gml:upperCorner>6.763194 20.478742</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>6.763194 20.478742</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>140</ogr:code>
      <ogr:name>Central African Rep.</ogr:name>
      <ogr:pop>627871.04</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.67">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-0.64852 15.943417</gml:lowerCorner><gml:upperCorner>-0.64852 15.943417</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-0.64852 15.943417</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>178</ogr:code>
      <ogr:name>Congo</ogr:name>
      <ogr:pop>341011.74</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.68">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-0.945564 11.592297</gml:lowerCorner><gml:upperCorner>-0.945564 11.592297</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-0.945564 11.592297</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>266</ogr:code>
      <ogr:name>Gabon</ogr:name>
      <ogr:pop>270373.36</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.69">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>1.711753 10.377055</gml:lowerCorner><gml:upperCorner>1.711753 10.377055</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>1.711753 10.377055</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>226</ogr:code>
      <ogr:name>Eq. Guinea</ogr:name>
      <ogr:pop>27211.93</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.70">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-13.079517 25.369783</gml:lowerCorner><gml:upperCorner>-13.079517 25.369783</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-13.079517 25.369783</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>894</ogr:code>
      <ogr:name>Zambia</ogr:name>
      <ogr:pop>775247.58</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.71">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-13.1743 33.667847</gml:lowerCorner><gml:upperCorner>-13.1743 33.667847</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-13.1743 33.667847</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>454</ogr:code>
      <ogr:name>Malawi</ogr:name>
      <ogr:pop>114504.64</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.72">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-18.319678 34.696596</gml:lowerCorner><gml:upperCorner>-18.319678 34.696596</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-18.319678 34.696596</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>508</ogr:code>
      <ogr:name>Mozambique</ogr:name>
      <ogr:pop>852780.88</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.73">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-26.565823 31.359674</gml:lowerCorner><gml:upperCorner>-26.565823 31.359674</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-26.565823 31.359674</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>748</ogr:code>
      <ogr:name>eSwatini</ogr:name>
      <ogr:pop>20226.41</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.74">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-11.880339 18.809703</gml:lowerCorner><gml:upperCorner>-11.880339 18.809703</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-11.880339 18.809703</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>24</ogr:code>
      <ogr:name>Angola</ogr:name>
      <ogr:pop>1278959.84</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.75">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-3.464091 29.957534</gml:lowerCorner><gml:upperCorner>-3.464091 29.957534</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-3.464091 29.957534</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>108</ogr:code>
      <ogr:name>Burundi</ogr:name>
      <ogr:pop>26348.76</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.76">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>31.421234 34.690215</gml:lowerCorner><gml:upperCorner>31.421234 34.690215</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>31.421234 34.690215</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>376</ogr:code>
      <ogr:name>Israel</ogr:name>
      <ogr:pop>26986.52</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.77">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>33.865289 35.795737</gml:lowerCorner><gml:upperCorner>33.865289 35.795737</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>33.865289 35.795737</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>422</ogr:code>
      <ogr:name>Lebanon</ogr:name>
      <ogr:pop>12123.91</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.78">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-18.646342 46.669315</gml:lowerCorner><gml:upperCorner>-18.646342 46.669315</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-18.646342 46.669315</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>450</ogr:code>
      <ogr:name>Madagascar</ogr:name>
      <ogr:pop>626427.84</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.79">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>32.130416 35.301889</gml:lowerCorner><gml:upperCorner>32.130416 35.301889</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>32.130416 35.301889</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>275</ogr:code>
      <ogr:name>Palestine</ogr:name>
      <ogr:pop>5927.09</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.80">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>13.402255 -16.04064</gml:lowerCorner><gml:upperCorner>13.402255 -16.04064</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>13.402255 -16.04064</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>270</ogr:code>
      <ogr:name>Gambia</ogr:name>
      <ogr:pop>14476.59</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.81">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>33.941454 8.915163</gml:lowerCorner><gml:upperCorner>33.941454 8.915163</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>33.941454 8.915163</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>788</ogr:code>
      <ogr:name>Tunisia</ogr:name>
      <ogr:pop>188737.98</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.82">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>27.915945 0.525718</gml:lowerCorner><gml:upperCorner>27.915945 0.525718</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>27.915945 0.525718</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>12</ogr:code>
      <ogr:name>Algeria</ogr:name>
      <ogr:pop>2637107.37</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.83">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>31.294292 36.313607</gml:lowerCorner><gml:upperCorner>31.294292 36.313607</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>31.294292 36.313607</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>400</ogr:code>
      <ogr:name>Jordan</ogr:name>
      <ogr:pop>104219.59</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.84">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>24.282022 54.98793</gml:lowerCorner><gml:upperCorner>24.282022 54.98793</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>24.282022 54.98793</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>784</ogr:code>
      <ogr:name>United Arab Emirates</ogr:name>
      <ogr:pop>87562.32</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.85">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>25.34918 51.180185</gml:lowerCorner><gml:upperCorner>25.34918 51.180185</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>25.34918 51.180185</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>634</ogr:code>
      <ogr:name>Qatar</ogr:name>
      <ogr:pop>12558.15</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.86">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>29.20229 47.392939</gml:lowerCorner><gml:upperCorner>29.20229 47.392939</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>29.20229 47.392939</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>414</ogr:code>
      <ogr:name>Kuwait</ogr:name>
      <ogr:pop>19083.25</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.87">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>33.198421 42.415442</gml:lowerCorner><gml:upperCorner>33.198421 42.415442</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>33.198421 42.415442</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>368</ogr:code>
      <ogr:name>Iraq</ogr:name>
      <ogr:pop>521380.43</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.88">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>20.79789 56.977386</gml:lowerCorner><gml:upperCorner>20.79789 56.977386</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>20.79789 56.977386</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>512</ogr:code>
      <ogr:name>Oman</ogr:name>
      <ogr:pop>330940.93</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.89">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-15.163902 166.899496</gml:lowerCorner><gml:upperCorner>-15.163902 166.899496</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-15.163902 166.899496</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>548</ogr:code>
      <ogr:name>Vanuatu</ogr:name>
      <ogr:pop>7796.19</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.90">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>12.865714 104.998405</gml:lowerCorner><gml:upperCorner>12.865714 104.998405</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>12.865714 104.998405</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>116</ogr:code>
      <ogr:name>Cambodia</ogr:name>
      <ogr:pop>187287.67</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.91">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>13.036663 101.663064</gml:lowerCorner><gml:upperCorner>13.036663 101.663064</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>13.036663 101.663064</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>764</ogr:code>
      <ogr:name>Thailand</ogr:name>
      <ogr:pop>530138.98</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.92">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>18.175271 102.082588</gml:lowerCorner><gml:upperCorner>18.175271 102.082588</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>18.175271 102.082588</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>418</ogr:code>
      <ogr:name>Laos</ogr:name>
      <ogr:pop>242004.72</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.93">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>18.997008 95.873229</gml:lowerCorner><gml:upperCorner>18.997008 95.873229</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>18.997008 95.873229</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>104</ogr:code>
      <ogr:name>Myanmar</ogr:name>
      <ogr:pop>730208.03</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.94">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>15.994409 107.776374</gml:lowerCorner><gml:upperCorner>15.994409 107.776374</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>15.994409 107.776374</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>704</ogr:code>
      <ogr:name>Vietnam</ogr:name>
      <ogr:pop>352522.90</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.95">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>40.337633 126.803968</gml:lowerCorner><gml:upperCorner>40.337633 126.803968</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>40.337633 126.803968</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>408</ogr:code>
      <ogr:name>North Korea</ogr:name>
      <ogr:pop>163914.20</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.96">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>36.205251 127.901195</gml:lowerCorner><gml:upperCorner>36.205251 127.901195</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>36.205251 127.901195</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>410</ogr:code>
      <ogr:name>South Korea</ogr:name>
      <ogr:pop>122933.63</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.97">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>46.846367 105.333686</gml:lowerCorner><gml:upperCorner>46.846367 105.333686</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>46.846367 105.333686</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>496</ogr:code>
      <ogr:name>Mongolia</ogr:name>
      <ogr:pop>2249407.13</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.98">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>21.871819 79.179254</gml:lowerCorner><gml:upperCorner>21.871819 79.179254</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>21.871819 79.179254</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>356</ogr:code>
      <ogr:name>India</ogr:name>
      <ogr:pop>3431136.28</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.99">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>23.563531 89.876027</gml:lowerCorner><gml:upperCorner>23.563531 89.876027</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>23.563531 89.876027</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>50</ogr:code>
      <ogr:name>Bangladesh</ogr:name>
      <ogr:pop>146385.03</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.100">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>27.612131 90.4974</gml:lowerCorner><gml:upperCorner>27.612131 90.4974</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>27.612131 90.4974</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>64</ogr:code>
      <ogr:name>Bhutan</ogr:name>
      <ogr:pop>44392.01</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.101">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>28.309465 83.444092</gml:lowerCorner><gml:upperCorner>28.309465 83.444092</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>28.309465 83.444092</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>524</ogr:code>
      <ogr:name>Nepal</ogr:name>
      <ogr:pop>171097.03</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.102">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>30.357461 70.093042</gml:lowerCorner><gml:upperCorner>30.357461 70.093042</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>30.357461 70.093042</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>586</ogr:code>
      <ogr:name>Pakistan</ogr:name>
      <ogr:pop>1010600.53</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.103">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>33.832284 65.314581</gml:lowerCorner><gml:upperCorner>33.832284 65.314581</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>33.832284 65.314581</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>4</ogr:code>
      <ogr:name>Afghanistan</ogr:name>
      <ogr:pop>785095.06</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.104">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>38.754244 71.03978</gml:lowerCorner><gml:upperCorner>38.754244 71.03978</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>38.754244 71.03978</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>762</ogr:code>
      <ogr:name>Tajikistan</ogr:name>
      <ogr:pop>176213.01</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.105">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>41.288851 75.190961</gml:lowerCorner><gml:upperCorner>41.288851 75.190961</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>41.288851 75.190961</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>417</ogr:code>
      <ogr:name>Kyrgyzstan</ogr:name>
      <ogr:pop>260934.21</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.106">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>39.120683 58.671774</gml:lowerCorner><gml:upperCorner>39.120683 58.671774</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>39.120683 58.671774</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>795</ogr:code>
      <ogr:name>Turkmenistan</ogr:name>
      <ogr:pop>618151.19</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.107">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>32.325907 54.118658</gml:lowerCorner><gml:upperCorner>32.325907 54.118658</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>32.325907 54.118658</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>364</ogr:code>
      <ogr:name>Iran</ogr:name>
      <ogr:pop>1920097.46</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.108">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>35.028077 38.574147</gml:lowerCorner><gml:upperCorner>35.028077 38.574147</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>35.028077 38.574147</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>760</ogr:code>
      <ogr:name>Syria</ogr:name>
      <ogr:pop>225819.05</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.109">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>39.95173 45.064241</gml:lowerCorner><gml:upperCorner>39.95173 45.064241</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>39.95173 45.064241</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>51</ogr:code>
      <ogr:name>Armenia</ogr:name>
      <ogr:pop>37414.17</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.110">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>62.274885 14.787054</gml:lowerCorner><gml:upperCorner>62.274885 14.787054</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>62.274885 14.787054</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>752</ogr:code>
      <ogr:name>Sweden</ogr:name>
      <ogr:pop>980753.56</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.111">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>53.705461 27.787074</gml:lowerCorner><gml:upperCorner>53.705461 27.787074</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>53.705461 27.787074</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>112</ogr:code>
      <ogr:name>Belarus</ogr:name>
      <ogr:pop>349427.68</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.112">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>48.804657 30.981312</gml:lowerCorner><gml:upperCorner>48.804657 30.981312</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>48.804657 30.981312</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>804</ogr:code>
      <ogr:name>Ukraine</ogr:name>
      <ogr:pop>871512.18</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.113">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>51.884268 19.076076</gml:lowerCorner><gml:upperCorner>51.884268 19.076076</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>51.884268 19.076076</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>616</ogr:code>
      <ogr:name>Poland</ogr:name>
      <ogr:pop>503181.99</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.114">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>47.919449 14.953112</gml:lowerCorner><gml:upperCorner>47.919449 14.953112</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>47.919449 14.953112</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>40</ogr:code>
      <ogr:name>Austria</ogr:name>
      <ogr:pop>125705.31</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.115">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>47.244965 19.102723</gml:lowerCorner><gml:upperCorner>47.244965 19.102723</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>47.244965 19.102723</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>348</ogr:code>
      <ogr:name>Hungary</ogr:name>
      <ogr:pop>135570.16</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.116">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>47.137487 28.649168</gml:lowerCorner><gml:upperCorner>47.137487 28.649168</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>47.137487 28.649168</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>498</ogr:code>
      <ogr:name>Moldova</ogr:name>
      <ogr:pop>47374.78</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.117">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>46.036478 24.211277</gml:lowerCorner><gml:upperCorner>46.036478 24.211277</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>46.036478 24.211277</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>642</ogr:code>
      <ogr:name>Romania</ogr:name>
      <ogr:pop>340986.66</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.118">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>55.091666 24.125397</gml:lowerCorner><gml:upperCorner>55.091666 24.125397</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>55.091666 24.125397</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>440</ogr:code>
      <ogr:name>Lithuania</ogr:name>
      <ogr:pop>111396.70</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.119">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>56.895088 24.504147</gml:lowerCorner><gml:upperCorner>56.895088 24.504147</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>56.895088 24.504147</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>428</ogr:code>
      <ogr:name>Latvia</ogr:name>
      <ogr:pop>116035.22</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.120">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>58.497941 25.561482</gml:lowerCorner><gml:upperCorner>58.497941 25.561482</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>58.497941 25.561482</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>233</ogr:code>
      <ogr:name>Estonia</ogr:name>
      <ogr:pop>85272.61</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.121">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>51.431508 10.432834</gml:lowerCorner><gml:upperCorner>51.431508 10.432834</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>51.431508 10.432834</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>276</ogr:code>
      <ogr:name>Germany</ogr:name>
      <ogr:pop>566905.68</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.122">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>42.739374 25.139478</gml:lowerCorner><gml:upperCorner>42.739374 25.139478</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>42.739374 25.139478</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>100</ogr:code>
      <ogr:name>Bulgaria</ogr:name>
      <ogr:pop>149638.88</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.123">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>39.080908 21.806561</gml:lowerCorner><gml:upperCorner>39.080908 21.806561</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>39.080908 21.806561</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>300</ogr:code>
      <ogr:name>Greece</ogr:name>
      <ogr:pop>169717.06</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.124">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>38.633227 35.455194</gml:lowerCorner><gml:upperCorner>38.633227 35.455194</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>38.633227 35.455194</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>792</ogr:code>
      <ogr:name>Turkey</ogr:name>
      <ogr:pop>1026568.01</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.125">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>41.247383 19.967395</gml:lowerCorner><gml:upperCorner>41.247383 19.967395</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>41.247383 19.967395</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>8</ogr:code>
      <ogr:name>Albania</ogr:name>
      <ogr:pop>39331.78</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.126">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>44.544487 15.583509</gml:lowerCorner><gml:upperCorner>44.544487 15.583509</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>44.544487 15.583509</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>191</ogr:code>
      <ogr:name>Croatia</ogr:name>
      <ogr:pop>81049.00</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.127">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>46.809131 8.286863</gml:lowerCorner><gml:upperCorner>46.809131 8.286863</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>46.809131 8.286863</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>756</ogr:code>
      <ogr:name>Switzerland</ogr:name>
      <ogr:pop>67140.25</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.128">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>49.7161 5.965574</gml:lowerCorner><gml:upperCorner>49.7161 5.965574</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>49.7161 5.965574</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>442</ogr:code>
      <ogr:name>Luxembourg</ogr:name>
      <ogr:pop>3718.92</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.129">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>50.580151 4.737467</gml:lowerCorner><gml:upperCorner>50.580151 4.737467</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>50.580151 4.737467</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>56</ogr:code>
      <ogr:name>Belgium</ogr:name>
      <ogr:pop>47279.13</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.130">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>52.039983 5.397595</gml:lowerCorner><gml:upperCorner>52.039983 5.397595</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>52.039983 5.397595</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>528</ogr:code>
      <ogr:name>Netherlands</ogr:name>
      <ogr:pop>64982.44</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.131">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>39.510818 -8.367489</gml:lowerCorner><gml:upperCorner>39.510818 -8.367489</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>39.510818 -8.367489</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>620</ogr:code>
      <ogr:name>Portugal</ogr:name>
      <ogr:pop>121018.84</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.132">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>39.917878 -3.519659</gml:lowerCorner><gml:upperCorner>39.917878 -3.519659</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>39.917878 -3.519659</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>724</ogr:code>
      <ogr:name>Spain</ogr:name>
      <ogr:pop>657610.32</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.133">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>53.510817 -7.806972</gml:lowerCorner><gml:upperCorner>53.510817 -7.806972</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>53.510817 -7.806972</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>372</ogr:code>
      <ogr:name>Ireland</ogr:name>
      <ogr:pop>97103.81</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.134">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-21.414521 165.687216</gml:lowerCorner><gml:upperCorner>-21.414521 165.687216</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-21.414521 165.687216</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>540</ogr:code>
      <ogr:name>New Caledonia</ogr:name>
      <ogr:pop>24946.51</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.135">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-9.504833 160.094118</gml:lowerCorner><gml:upperCorner>-9.504833 160.094118</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-9.504833 160.094118</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>90</ogr:code>
      <ogr:name>Solomon Is.</ogr:name>
      <ogr:pop>25098.06</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.136">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-38.30541 176.517017</gml:lowerCorner><gml:upperCorner>-38.30541 176.517017</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-38.30541 176.517017</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>554</ogr:code>
      <ogr:name>New Zealand</ogr:name>
      <ogr:pop>371105.38</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.137">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-24.841106 133.058408</gml:lowerCorner><gml:upperCorner>-24.841106 133.058408</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-24.841106 133.058408</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>36</ogr:code>
      <ogr:name>Australia</ogr:name>
      <ogr:pop>8586907.98</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.138">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>7.861665 80.683929</gml:lowerCorner><gml:upperCorner>7.861665 80.683929</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>7.861665 80.683929</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>144</ogr:code>
      <ogr:name>Sri Lanka</ogr:name>
      <ogr:pop>66143.58</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.139">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>36.798493 98.769298</gml:lowerCorner><gml:upperCorner>36.798493 98.769298</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>36.798493 98.769298</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>156</ogr:code>
      <ogr:name>China</ogr:name>
      <ogr:pop>11785462.66</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.140">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>23.974823 120.987833</gml:lowerCorner><gml:upperCorner>23.974823 120.987833</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>23.974823 120.987833</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>158</ogr:code>
      <ogr:name>Taiwan</ogr:name>
      <ogr:pop>37580.53</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.141">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>42.55827 12.631074</gml:lowerCorner><gml:upperCorner>42.55827 12.631074</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>42.55827 12.631074</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>380</ogr:code>
      <ogr:name>Italy</ogr:name>
      <ogr:pop>428166.19</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.142">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>56.324695 9.461698</gml:lowerCorner><gml:upperCorner>56.324695 9.461698</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>56.324695 9.461698</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>208</ogr:code>
      <ogr:name>Denmark</ogr:name>
      <ogr:pop>76134.29</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.143">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>54.22423 -1.753851</gml:lowerCorner><gml:upperCorner>54.22423 -1.753851</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>54.22423 -1.753851</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>826</ogr:code>
      <ogr:name>United Kingdom</ogr:name>
      <ogr:pop>422280.66</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.144">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>64.988057 -18.45853</gml:lowerCorner><gml:upperCorner>64.988057 -18.45853</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>64.988057 -18.45853</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>352</ogr:code>
      <ogr:name>Iceland</ogr:name>
      <ogr:pop>253921.35</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.145">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>40.03805 47.635834</gml:lowerCorner><gml:upperCorner>40.03805 47.635834</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>40.03805 47.635834</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>31</ogr:code>
      <ogr:name>Azerbaijan</ogr:name>
      <ogr:pop>119041.95</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.146">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>42.297616 43.60203</gml:lowerCorner><gml:upperCorner>42.297616 43.60203</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>42.297616 43.60203</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>268</ogr:code>
      <ogr:name>Georgia</ogr:name>
      <ogr:pop>92857.18</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.147">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>7.604396 125.204464</gml:lowerCorner><gml:upperCorner>7.604396 125.204464</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>7.604396 125.204464</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>608</ogr:code>
      <ogr:name>Philippines</ogr:name>
      <ogr:pop>299723.16</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.148">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>3.832529 102.072667</gml:lowerCorner><gml:upperCorner>3.832529 102.072667</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>3.832529 102.072667</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>458</ogr:code>
      <ogr:name>Malaysia</ogr:name>
      <ogr:pop>340068.49</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.149">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>4.713506 114.893263</gml:lowerCorner><gml:upperCorner>4.713506 114.893263</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>4.713506 114.893263</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>96</ogr:code>
      <ogr:name>Brunei</ogr:name>
      <ogr:pop>10736.94</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.150">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>46.12703 14.732388</gml:lowerCorner><gml:upperCorner>46.12703 14.732388</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>46.12703 14.732388</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>705</ogr:code>
      <ogr:name>Slovenia</ogr:name>
      <ogr:pop>27506.85</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.151">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>65.03037 27.373101</gml:lowerCorner><gml:upperCorner>65.03037 27.373101</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>65.03037 27.373101</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>246</ogr:code>
      <ogr:name>Finland</ogr:name>
      <ogr:pop>787384.70</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.152">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>48.712413 19.630847</gml:lowerCorner><gml:upperCorner>48.712413 19.630847</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>48.712413 19.630847</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>703</ogr:code>
      <ogr:name>Slovakia</ogr:name>
      <ogr:pop>71029.93</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.153">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>49.757568 15.538785</gml:lowerCorner><gml:upperCorner>49.757568 15.538785</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>49.757568 15.538785</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>203</ogr:code>
      <ogr:name>Czechia</ogr:name>
      <ogr:pop>125188.93</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.154">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>15.197214 38.295475</gml:lowerCorner><gml:upperCorner>15.197214 38.295475</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>15.197214 38.295475</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>232</ogr:code>
      <ogr:name>Eritrea</ogr:name>
      <ogr:pop>123981.33</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.155">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>36.092696 138.348602</gml:lowerCorner><gml:upperCorner>36.092696 138.348602</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>36.092696 138.348602</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>392</ogr:code>
      <ogr:name>Japan</ogr:name>
      <ogr:pop>511147.28</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.156">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-23.11385 -58.638093</gml:lowerCorner><gml:upperCorner>-23.11385 -58.638093</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-23.11385 -58.638093</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>600</ogr:code>
      <ogr:name>Paraguay</ogr:name>
      <ogr:pop>437413.78</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.157">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>15.815844 47.473406</gml:lowerCorner><gml:upperCorner>15.815844 47.473406</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>15.815844 47.473406</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>887</ogr:code>
      <ogr:name>Yemen</ogr:name>
      <ogr:pop>474961.62</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.158">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>24.265097 44.553937</gml:lowerCorner><gml:upperCorner>24.265097 44.553937</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>24.265097 44.553937</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>682</ogr:code>
      <ogr:name>Saudi Arabia</ogr:name>
      <ogr:pop>2109498.71</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.159">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-74.429688 75.193711</gml:lowerCorner><gml:upperCorner>-74.429688 75.193711</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-74.429688 75.193711</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>10</ogr:code>
      <ogr:name>Antarctica</ogr:name>
      <ogr:pop>50935449.22</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.160">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>35.309888 33.450383</gml:lowerCorner><gml:upperCorner>35.309888 33.450383</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>35.309888 33.450383</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>0</ogr:code>
      <ogr:name>N. Cyprus</ogr:name>
      <ogr:pop>4624.38</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.161">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>34.839356 33.032509</gml:lowerCorner><gml:upperCorner>34.839356 33.032509</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>34.839356 33.032509</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>196</ogr:code>
      <ogr:name>Cyprus</ogr:name>
      <ogr:pop>7583.97</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.162">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>28.489723 -9.98363</gml:lowerCorner><gml:upperCorner>28.489723 -9.98363</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>28.489723 -9.98363</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>504</ogr:code>
      <ogr:name>Morocco</ogr:name>
      <ogr:pop>683793.47</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.163">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>26.895333 29.369857</gml:lowerCorner><gml:upperCorner>26.895333 29.369857</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>26.895333 29.369857</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>818</ogr:code>
      <ogr:name>Egypt</ogr:name>
      <ogr:pop>1115889.18</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.164">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>26.303783 17.258573</gml:lowerCorner><gml:upperCorner>26.303783 17.258573</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>26.303783 17.258573</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>434</ogr:code>
      <ogr:name>Libya</ogr:name>
      <ogr:pop>1837845.76</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.165">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>9.362118 38.725564</gml:lowerCorner><gml:upperCorner>9.362118 38.725564</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>9.362118 38.725564</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>231</ogr:code>
      <ogr:name>Ethiopia</ogr:name>
      <ogr:pop>1149690.91</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.166">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>11.855257 42.411654</gml:lowerCorner><gml:upperCorner>11.855257 42.411654</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>11.855257 42.411654</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>262</ogr:code>
      <ogr:name>Djibouti</ogr:name>
      <ogr:pop>22399.42</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.167">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>9.756484 46.034001</gml:lowerCorner><gml:upperCorner>9.756484 46.034001</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>9.756484 46.034001</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>0</ogr:code>
      <ogr:name>Somaliland</ogr:name>
      <ogr:pop>170342.75</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.168">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>1.380012 32.547605</gml:lowerCorner><gml:upperCorner>1.380012 32.547605</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>1.380012 32.547605</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>800</ogr:code>
      <ogr:name>Uganda</ogr:name>
      <ogr:pop>246615.15</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.169">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-1.956868 30.0303</gml:lowerCorner><gml:upperCorner>-1.956868 30.0303</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>-1.956868 30.0303</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>646</ogr:code>
      <ogr:name>Rwanda</ogr:name>
      <ogr:pop>23421.32</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.170">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>43.853077 18.114597</gml:lowerCorner><gml:upperCorner>43.853077 18.114597</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>43.853077 18.114597</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>70</ogr:code>
      <ogr:name>Bosnia and Herz.</ogr:name>
      <ogr:pop>70376.34</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.171">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>41.681525 21.720243</gml:lowerCorner><gml:upperCorner>41.681525 21.720243</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>41.681525 21.720243</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>807</ogr:code>
      <ogr:name>Macedonia</ogr:name>
      <ogr:pop>33407.09</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.172">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>44.137427 21.014003</gml:lowerCorner><gml:upperCorner>44.137427 21.014003</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>44.137427 21.014003</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>688</ogr:code>
      <ogr:name>Serbia</ogr:name>
      <ogr:pop>106232.24</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.173">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>42.750375 19.397223</gml:lowerCorner><gml:upperCorner>42.750375 19.397223</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>42.750375 19.397223</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>499</ogr:code>
      <ogr:name>Montenegro</ogr:name>
      <ogr:pop>18267.99</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.174">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>42.514263 20.914048</gml:lowerCorner><gml:upperCorner>42.514263 20.914048</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>42.514263 20.914048</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>0</ogr:code>
      <ogr:name>Kosovo</ogr:name>
      <ogr:pop>15216.92</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.175">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>10.562988 -61.291175</gml:lowerCorner><gml:upperCorner>10.562988 -61.291175</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>10.562988 -61.291175</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>780</ogr:code>
      <ogr:name>Trinidad and Tobago</ogr:name>
      <ogr:pop>7883.52</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:places gml:id="places.176">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>8.027536 28.970304</gml:lowerCorner><gml:upperCorner>8.027536 28.970304</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326"><gml:pos>8.027536 28.970304</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:code>728</ogr:code>
      <ogr:name>S. Sudan</ogr:name>
      <ogr:pop>632010.66</ogr:pop>
    </ogr:places>
  </ogr:featureMember>
</ogr:FeatureCollection>

#!/usr/bin/python3
# A client of the automation server in a process of its own, over python3-dbus: it runs one
# scenario (the first argument) against the application on the session bus named by
# DBUS_SESSION_BUS_ADDRESS and prints what it read, one "key<TAB>value" line each, for the
# test that started it to compare. Values the application itself answers through Eval (the
# map window's own answers, a Select's) are printed beside the objects' answers.
import os
import subprocess
import sys
import time

import dbus

NAME = 'org.corvane.Corvane'
APP = '/org/corvane/Application'
bus = dbus.SessionBus()


def obj(path):
    return bus.get_object(NAME, path)


def iface(o, interface):
    return dbus.Interface(o, 'org.corvane.' + interface)


def get(o, interface, prop):
    return dbus.Interface(o, 'org.freedesktop.DBus.Properties').Get('org.corvane.' + interface, prop)


def put(o, interface, prop, value):
    dbus.Interface(o, 'org.freedesktop.DBus.Properties').Set('org.corvane.' + interface, prop, value)


def code_of(call):
    """The automation exception's code of a call, or 0 when it succeeded."""
    try:
        call()
        return 0
    except dbus.DBusException as e:
        name = e.get_dbus_name()
        return int(name.rsplit('.E', 1)[1]) if '.Error.E' in name else name


def show(key, value):
    print('%s\t%s' % (key, value), flush=True)


# The server started beside this client may still be starting: its name is waited for. An
# ordinary start ("ordinary" scenario) answers to a name of its own, the product's name and
# its process id.
daemon = dbus.Interface(bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'), 'org.freedesktop.DBus')
for _ in range(6000):
    if sys.argv[1] == 'ordinary':
        own = [str(n) for n in daemon.ListNames() if str(n).startswith(NAME + '.Application_')]
        if own:
            NAME = own[0]
            break
    elif daemon.NameHasOwner(NAME):
        break
    time.sleep(0.01)
app = obj(APP)
ref = dbus.Interface(app, 'org.corvane.Reference')
# Most scenarios take a reference first and let it go at the end; the unheld ones only call
# the application, which holds it for them until they let go or go away.
UNHELD = ('first_call', 'first_property', 'release_first')
if sys.argv[1] not in UNHELD:
    ref.AddRef()
a = iface(app, 'ICorvane2')
fixtures = os.environ['CV_FIXTURES']
work = sys.argv[2] if len(sys.argv) > 2 else '/tmp'
counties = os.path.join(fixtures, 'us', 'counties.tab')


def basics():
    a.Do('Open Table "%s"' % counties)
    show('rows', a.Eval('TableInfo(counties, 8)'))
    show('sum', a.Eval('1+2'))
    show('after_success', get(app, 'ICorvane2', 'LastErrorCode'))
    show('syntax_code', code_of(lambda: a.Do('Open Tabel x')))
    show('syntax_last', get(app, 'ICorvane2', 'LastErrorCode'))
    show('syntax_message', get(app, 'ICorvane2', 'LastErrorMessage').strip())
    a.Do('Set CoordSys Earth')
    show('cleared_code', get(app, 'ICorvane2', 'LastErrorCode'))
    show('cleared_message', repr(str(get(app, 'ICorvane2', 'LastErrorMessage'))))
    show('no_table_code', code_of(lambda: a.Eval('TableInfo(nosuch, 8)')))
    put(app, 'ICorvane2', 'LastErrorCode', dbus.Int32(70000))
    show('code_70000', get(app, 'ICorvane2', 'LastErrorCode'))
    show('visible', bool(get(app, 'ICorvane2', 'Visible')))
    put(app, 'ICorvane2', 'Visible', True)
    show('visible_shown', bool(get(app, 'ICorvane2', 'Visible')))
    put(app, 'ICorvane2', 'Visible', False)
    show('visible_hidden', bool(get(app, 'ICorvane2', 'Visible')))
    show('version', get(app, 'ICorvane2', 'Version'))
    show('level', get(app, 'ICorvane2', 'ProductLevel'))
    show('name', get(app, 'ICorvane2', 'Name'))


def long_texts():
    # A quoted text longer than a statement takes is an error like any other: the server
    # answers it and goes on with what it holds.
    a.Do('Open Table "%s"' % counties)
    a.Do('Dim t As String')
    for n in (2199, 2200, 5000):
        quoted = '"' + 'a' * n + '"'
        try:
            show('eval_%d' % n, len(a.Eval(quoted)))
        except dbus.DBusException as e:
            show('eval_%d' % n, e.get_dbus_name())
            show('eval_%d_message' % n, e.get_dbus_message().strip())
        show('eval_%d_last' % n, get(app, 'ICorvane2', 'LastErrorCode'))
        show('do_%d' % n, code_of(lambda: a.Do('t = ' + quoted)))
    show('rows_after', a.Eval('TableInfo(counties, 8)'))
    show('len_after', a.Eval('Len(t)'))
    # Do runs one statement a call: Run Command runs a text of several in turn, and only
    # when all of it parses.
    a.Do('Dim n As Integer')
    a.Do('Run Command "n = 5 n = n + 1"')
    show('several', a.Eval('n'))
    show('damaged', code_of(lambda: a.Do('Run Command "n = 7 n = ("')))
    show('after_damaged', a.Eval('n'))


def workspace():
    path = os.path.join(work, 'counties.wor')
    with open(path, 'w') as f:
        f.write('!Workspace\n!Version 950\n!Charset WindowsLatin1\n')
        f.write('Open Table "%s" As counties\nMap From counties\n' % counties)
    return path


def mapgen():
    g = obj(a.CVMapGen())
    m = iface(g, 'ICVMapGen')
    show('render_before', code_of(m.RenderMap))
    path = workspace()
    put(g, 'ICVMapGen', 'Workspace', path)
    window = a.Eval('FrontWindow()')
    # The same workspace named in other letters is not run again (it would fail: no such file).
    show('same_workspace', code_of(lambda: put(g, 'ICVMapGen', 'Workspace', path.upper())))
    show('same_window', a.Eval('FrontWindow()') == window)
    put(g, 'ICVMapGen', 'ImageWidth', dbus.Int32(400))
    put(g, 'ICVMapGen', 'ImageHeight', dbus.Int32(300))
    m.RenderMap()
    show('width', get(g, 'ICVMapGen', 'ImageWidth'))
    show('height', get(g, 'ICVMapGen', 'ImageHeight'))
    zoom = float(get(g, 'ICVMapGen', 'Zoom'))
    for factor in (0.5, -1.0, 2.0, -3.0):
        put(g, 'ICVMapGen', 'Zoom', zoom)
        m.ZoomMap(factor)
        show('zoom_%g' % factor, '%.6f' % (float(get(g, 'ICVMapGen', 'Zoom')) / zoom))
    put(g, 'ICVMapGen', 'Zoom', zoom)
    put(g, 'ICVMapGen', 'CenterX', -98.0)
    put(g, 'ICVMapGen', 'CenterY', 39.0)
    m.RenderMap()
    a.Do('Set CoordSys Earth')
    show('map_centre', '%.4f %.4f' % (float(a.Eval('ZarareVave(FrontWindow(), 3)')),
                                      float(a.Eval('ZarareVave(FrontWindow(), 4)'))))
    x, y = m.ScreenToMap(0, 0)
    show('screen_origin', '%.4f %.4f' % (x, y))
    left, right = float(a.Eval('ZarareVave(FrontWindow(), 5)')), float(a.Eval('ZarareVave(FrontWindow(), 7)'))
    show('window_corner', '%.4f %.4f' % (left, float(a.Eval('ZarareVave(FrontWindow(), 8)'))))
    show('pixel_size', '%.6f' % ((right - left) / 400))
    # A click re-centres on the pixel clicked, and zooms in by the factor given.
    before = float(get(g, 'ICVMapGen', 'Zoom'))
    cx, cy = m.ScreenToMap(100, 50)
    m.ClickCenterZoomMap(100, 50, 2.0)
    show('click_centre', '%.4f %.4f' % (float(get(g, 'ICVMapGen', 'CenterX')), float(get(g, 'ICVMapGen', 'CenterY'))))
    show('clicked_pixel', '%.4f %.4f' % (cx, cy))
    show('click_zoom', '%.6f' % (float(get(g, 'ICVMapGen', 'Zoom')) / before))
    show('click_window_centre', '%.4f %.4f' % (float(a.Eval('ZarareVave(FrontWindow(), 3)')),
                                               float(a.Eval('ZarareVave(FrontWindow(), 4)'))))
    put(g, 'ICVMapGen', 'Zoom', before)
    put(g, 'ICVMapGen', 'CenterX', -98.0)
    put(g, 'ICVMapGen', 'CenterY', 39.0)
    m.RenderMap()
    for kind in ('PNG', 'JPEG', 'GIF', 'TIFF', 'TIFFLZW', 'TIFFG4', 'TIFFCMYK', 'BMP', 'PSD', 'JP2', 'GEOTIFF',
                 'WMF', 'EMF'):
        out = os.path.join(work, 'map_' + kind.lower())
        c = code_of(lambda: m.ExportMap(kind.lower(), out))
        if c != 0:
            show('export_' + kind, 'code %s' % c)
        elif kind in ('WMF', 'EMF'):
            # ImageMagick reads no metafiles here: file(1) names their kind.
            info = subprocess.run(['file', '-b', out], capture_output=True, text=True)
            show('export_' + kind, info.stdout.split(',')[0].strip())
        else:
            info = subprocess.run(['identify', '-format', '%m %w %h\n', out], capture_output=True, text=True)
            show('export_' + kind, (info.stdout.splitlines() or [info.stderr.strip()])[0])
    show('export_JPG', code_of(lambda: m.ExportMap('JPG', os.path.join(work, 'x.jpg'))))
    # A point search against the map window's own search at the same point.
    s = obj(m.SearchPoint(-98.0, 39.0))
    show('search_table', get(s, 'ICVSearchInfo', 'TableName'))
    rows = obj(iface(s, 'ICVSearchInfo').Rows())
    count = get(rows, 'ICVRows', 'Count')
    show('search_count', count)
    own = int(a.Eval('SearchPoint(FrontWindow(), -98.0, 39.0)'))
    show('window_search_count', own)
    found = [str(iface(obj(iface(rows, 'ICVRows').Item(dbus.Int32(i))), 'ICVRow').Value('RowID')) for i in range(count)]
    show('search_rows', ' '.join(found))
    show('window_search_rows', ' '.join(a.Eval('SearchInfo(%d, 2)' % (i + 1)) for i in range(own)))
    r = obj(m.SearchRect(-100.0, 38.0, -96.0, 40.0))
    show('rect_count', get(obj(iface(r, 'ICVSearchInfo').Rows()), 'ICVRows', 'Count'))
    show('window_rect_count', a.Eval('SearchRect(FrontWindow(), -100.0, 38.0, -96.0, 40.0)'))
    # The outer point 3 east and 5 north: the square of half-side 5 about the centre, which
    # the window's own SearchRadius takes as its two corners.
    e = obj(m.SearchRadiusExt(-98.0, 39.0, -95.0, 44.0))
    show('radius_ext_count', get(obj(iface(e, 'ICVSearchInfo').Rows()), 'ICVRows', 'Count'))
    show('window_radius_count', a.Eval('SearchRadius(FrontWindow(), -103.0, 34.0, -93.0, 44.0)'))
    # Radii in the map's distance unit (miles); a search finds the objects whose centres lie
    # inside, so a circle of 40 miles holds a few counties and one of 150 miles more.
    near = get(obj(iface(obj(m.SearchRadius(-98.0, 39.0, 40.0)), 'ICVSearchInfo').Rows()), 'ICVRows', 'Count')
    far = get(obj(iface(obj(m.SearchRadius(-98.0, 39.0, 150.0)), 'ICVSearchInfo').Rows()), 'ICVRows', 'Count')
    show('radius_near_far', '%d %d' % (near, far))
    show('get_selection', iface(g, 'ICVMapGen').GetTable('Selection'))
    put(g, 'ICVMapGen', 'LongLat', False)
    show('longlat_off_centre', '%.4f %.4f' % (float(get(g, 'ICVMapGen', 'CenterX')), float(get(g, 'ICVMapGen', 'CenterY'))))


def export_notice():
    g = obj(a.CVMapGen())
    m = iface(g, 'ICVMapGen')
    put(g, 'ICVMapGen', 'Workspace', workspace())
    put(g, 'ICVMapGen', 'ImageWidth', dbus.Int32(320))
    put(g, 'ICVMapGen', 'ImageHeight', dbus.Int32(240))
    m.RenderMap()
    out = lambda name: os.path.join(work, name + '.png')

    def differing(x, y, crop=None):
        args = ['compare', '-metric', 'AE']
        if crop:
            args = ['convert', out(x), out(y), '-crop', crop, '+repage', '-compose', 'difference', '-composite',
                    '-threshold', '0', '-format', '%[fx:mean*w*h]', 'info:']
            return subprocess.run(args, capture_output=True, text=True).stdout.strip()
        r = subprocess.run(args + [out(x), out(y), 'null:'], capture_output=True, text=True)
        return r.stderr.strip().split()[0]

    m.ExportMap('png', out('plain'))
    show('notice_code', code_of(lambda: m.ExportMapEX('png', out('notice'), '(c) Corvane test 2026')))
    show('bad_type_code', code_of(lambda: m.ExportMapEX('JPG', out('bad'), 'never kept')))
    show('bad_type_written', os.path.exists(out('bad')))
    m.ExportMap('png', out('later'))
    m.ExportMapEX('png', out('cleared'), '')
    show('size', subprocess.run(['identify', '-format', '%w %h', out('notice')], capture_output=True,
                                text=True).stdout)
    show('notice_differs', int(float(differing('plain', 'notice'))) > 0)
    # Only the bottom rows carry the notice.
    show('top_differs', differing('plain', 'notice', '320x200+0+0'))
    # Darkest and lightest of the corner band: black text on its white box.
    band = subprocess.run(['convert', out('notice'), '-crop', '200x30+120+210', '+repage', '-colorspace', 'Gray',
                           '-format', '%[fx:minima] %[fx:maxima]', 'info:'], capture_output=True, text=True)
    show('band_min_max', band.stdout)
    show('later_same_as_notice', differing('notice', 'later'))
    show('cleared_same_as_plain', differing('plain', 'cleared'))


def enumerators():
    first, second = sys.argv[3], sys.argv[4]
    a.Do('Run Application "%s"' % first)
    a.Do('Run Application "%s"' % second)

    def walk(enum_path, limit=100):
        e = iface(obj(enum_path), 'IEnumVARIANT')
        paths = []
        for _ in range(limit):
            p = str(e.Next())
            if p == '/':
                break
            paths.append(p)
        return e, paths

    lx = obj(a.LXApplications())
    _, programs = walk(iface(lx, 'ILXApplications')._NewEnum())
    show('program_names', ' '.join(str(get(obj(p), 'ILexaformApplication', 'Name')) for p in programs))
    # The enumerator hands out the very objects Item does.
    show('same_program_object', programs[0] == str(iface(lx, 'ILXApplications').Item(dbus.Int32(1))))
    globs = obj(iface(obj(programs[0]), 'ILexaformApplication').LXGlobals())
    e, names = walk(iface(globs, 'ILXGlobals')._NewEnum())
    show('global_names', ' '.join(str(get(obj(p), 'ILXGlobal', 'Name')) for p in names))
    show('after_end', e.Next())
    e.Reset()
    show('after_reset', str(get(obj(e.Next()), 'ILXGlobal', 'Name')))

    a.Do('Open Table "%s"' % counties)
    g = obj(a.CVMapGen())
    put(g, 'ICVMapGen', 'Workspace', workspace())
    rows = obj(iface(obj(iface(g, 'ICVMapGen').SearchRect(-100.0, 38.0, -99.0, 39.0)), 'ICVSearchInfo').Rows())
    count = int(get(rows, 'ICVRows', 'Count'))
    by_item = [str(iface(obj(iface(rows, 'ICVRows').Item(dbus.Int32(i))), 'ICVRow').Value('RowID'))
               for i in range(count)]
    e, walked = walk(iface(rows, 'ICVRows')._NewEnum())
    by_enum = [str(iface(obj(p), 'ICVRow').Value('RowID')) for p in walked]
    show('rows_counted', count)
    show('rows_match', count > 2 and by_enum == by_item)
    # Skip past two, clone there: both go on from the third.
    e.Reset()
    e.Skip(dbus.Int32(2))
    c = iface(obj(e.Clone()), 'IEnumVARIANT')
    show('skip_clone', ' '.join(str(iface(obj(x.Next()), 'ICVRow').Value('RowID')) for x in (e, c)))
    show('skip_expected', ' '.join([by_item[2], by_item[2]]))
    e.Skip(dbus.Int32(count))
    show('skip_past_end', e.Next())
    fields = obj(iface(obj(iface(g, 'ICVMapGen').GetTable('counties')), 'ICVTable').Fields())
    _, walked = walk(iface(fields, 'ICVFields')._NewEnum())
    show('field_names', ' '.join(str(iface(obj(p), 'ICVField').Name()) for p in walked))
    show('field_names_by_item', ' '.join(str(iface(obj(iface(fields, 'ICVFields').Item(dbus.Int32(i))), 'ICVField').Name())
                                         for i in range(int(get(fields, 'ICVFields', 'Count')))))


def tables():
    a.Do('Open Table "%s"' % counties)
    g = obj(a.CVMapGen())
    t = obj(iface(g, 'ICVMapGen').GetTable('counties'))
    show('table_name', get(t, 'ICVTable', 'TableName'))
    rows = obj(iface(t, 'ICVTable').Rows())
    show('row_count', get(rows, 'ICVRows', 'Count'))
    fields = obj(iface(t, 'ICVTable').Fields())
    show('field_count', get(fields, 'ICVFields', 'Count'))
    first = obj(iface(fields, 'ICVFields').Item(dbus.Int32(0)))
    f = iface(first, 'ICVField')
    name = str(f.Name())
    show('field0', '%s %d %d %d' % (name, f.Type(), f.Width(), f.DecimalPlaces()))
    show('column1', a.Eval('ColumnInfo(counties, "COL1", 1)'))
    show('column1_type', a.Eval('ColumnInfo(counties, "COL1", 3)'))
    row = iface(obj(iface(rows, 'ICVRows').Item(dbus.Int32(4))), 'ICVRow')
    a.Do('Select * From counties Where RowID = 5 Into five NoSelect')
    show('value_index', row.Value(dbus.Int32(0)))
    show('value_name', row.Value(name))
    show('select_value', a.Eval('five.%s' % name))
    show('value_rowid', row.Value('RowID'))
    show('item_past', iface(rows, 'ICVRows').Item(dbus.Int32(get(rows, 'ICVRows', 'Count'))))
    show('item_text', iface(rows, 'ICVRows').Item('x'))
    a.Do('Close Table five')
    a.Do('Close Table counties')
    show('value_after_close', repr(str(row.Value(dbus.Int32(0)))))
    show('field_after_close', f.Name())
    a.Do('Open Table "%s"' % counties)
    show('value_reopened', repr(str(row.Value(dbus.Int32(0)))))
    show('fields_reopened', get(obj(iface(t, 'ICVTable').Fields()), 'ICVFields', 'Count'))


def closed_search():
    g = obj(a.CVMapGen())
    m = iface(g, 'ICVMapGen')
    put(g, 'ICVMapGen', 'Workspace', workspace())
    s = obj(m.SearchPoint(-98.0, 39.0))
    a.Do('Close Table counties')
    show('rows_after_close', code_of(lambda: iface(s, 'ICVSearchInfo').Rows()))


def data_object():
    import io
    import struct
    import olefile
    a.Do('Open Table "%s"' % counties)
    a.Do('Map From counties')
    map_id = int(a.Eval('FrontWindow()'))
    a.Do('Browse * From counties')
    browser_id = int(a.Eval('FrontWindow()'))
    d = iface(obj(a.DataObject(dbus.Int32(map_id))), 'IDataObject')
    show('map_formats', '|'.join(str(d.Formats()).splitlines()))
    show('map_has_embed', bool(d.QueryGetData('embed source')))
    show('map_has_bitmap', bool(d.QueryGetData('cf_bitmap')))
    show('map_has_unknown', bool(d.QueryGetData('Bitmap')))
    show('unknown_data', repr(str(d.GetData('Bitmap'))))
    show('bitmap_header', str(d.GetData('CF_BITMAP'))[:8])
    # The format entries, by the enumerator: all at once, then by steps and a clone.
    e = iface(obj(d.EnumFormatEtc(dbus.Int32(1))), 'IEnumFORMATETC')
    show('enum_all', '|'.join(str(e.Next(dbus.Int32(10))).splitlines()))
    show('enum_after_end', repr(str(e.Next(dbus.Int32(1)))))
    e.Reset()
    show('enum_skip_past', bool(e.Skip(dbus.Int32(8))))
    show('enum_skip_two', bool(e.Skip(dbus.Int32(2))))
    c = iface(obj(e.Clone()), 'IEnumFORMATETC')
    show('enum_next_two', '|'.join(str(e.Next(dbus.Int32(2))).splitlines()))
    show('clone_next_one', '|'.join(str(c.Next(dbus.Int32(1))).splitlines()))
    show('enum_skip_rest', bool(e.Skip(dbus.Int32(3))))
    show('enum_skip_more', bool(e.Skip(dbus.Int32(1))))
    show('enum_set', d.EnumFormatEtc(dbus.Int32(2)))
    embed = bytes.fromhex(str(d.GetData('Embed Source')))
    show('embed_is_compound', olefile.isOleFile(io.BytesIO(embed)))
    with olefile.OleFileIO(io.BytesIO(embed)) as ole:
        contents = ole.openstream('Contents').read()
    length = struct.unpack_from('<I', contents, 6)[0]
    statements = contents[17:17 + length].decode('latin-1')
    block = bytes.fromhex(str(d.GetData('Corvane Window Workspace')))
    show('block_version', struct.unpack_from('<H', block, 0)[0])
    show('embed_statements_are_the_block', statements == block[2:-1].decode('latin-1'))
    show('embed_statements_map', 'Map From counties' in statements)
    show('descriptor_size', len(bytes.fromhex(str(d.GetData('Object Descriptor')))))
    b = iface(obj(a.DataObject(dbus.Int32(browser_id))), 'IDataObject')
    show('browser_formats', '|'.join(str(b.Formats()).splitlines()))
    show('browser_has_embed', bool(b.QueryGetData('Embed Source')))
    show('unknown_window', a.DataObject(dbus.Int32(map_id + browser_id + 77)))
    show('window_zero', a.DataObject(dbus.Int32(0)))
    # Taken when it was made: the map's data object still answers once the window is gone.
    a.Do('Close Window %d' % map_id)
    show('after_close_has_embed', bool(d.QueryGetData('Embed Source')))


def data_object_codes():
    """The members that answer with the interface's result codes."""
    import io
    import olefile
    a.Do('Open Table "%s"' % counties)
    a.Do('Map From counties')
    map_id = int(a.Eval('FrontWindow()'))
    a.Do('Browse * From counties')
    browser_id = int(a.Eval('FrontWindow()'))
    d = iface(obj(a.DataObject(dbus.Int32(map_id))), 'IDataObject')
    b = iface(obj(a.DataObject(dbus.Int32(browser_id))), 'IDataObject')

    def code(h):
        return '%08x' % (int(h) & 0xffffffff)

    def canonical(o, entry):
        h, out = o.GetCanonicalFormatEtc(entry)
        return '%s %s' % (code(h), '|'.join(str(out).split('\t')))

    for key, o, entry in (('canon_workspace', d, 'Corvane Window Workspace\t1\t1'),
                          ('canon_device', d, 'Corvane Window Workspace\t1\t1\tprinter'),
                          ('canon_bitmap', d, 'CF_BITMAP\t9\t16'),
                          ('canon_bitmap_thumbnail', d, 'CF_BITMAP\t2\t16'),
                          ('canon_bitmap_global', d, 'CF_BITMAP\t1\t1'),
                          ('canon_embed_storage', d, 'Embed Source\t1\t8'),
                          ('canon_embed_picture', d, 'Embed Source\t1\t32'),
                          ('canon_unknown', d, 'Bitmap\t1\t1'),
                          ('canon_empty', d, ''),
                          ('canon_browser_embed', b, 'Embed Source\t1\t9'),
                          ('canon_browser_workspace', b, 'Corvane Window Workspace\t1\t1')):
        show(key, canonical(o, entry))
    here = os.path.join(work, 'here.stg')
    other = os.path.join(work, 'other.stg')
    show('here_embed', code(d.GetDataHere('Embed Source\t1\t8', here)))
    with olefile.OleFileIO(here) as ole:
        written = ole.openstream('Contents').read()
    embed = bytes.fromhex(str(d.GetData('Embed Source')))
    with olefile.OleFileIO(io.BytesIO(embed)) as ole:
        served = ole.openstream('Contents').read()
    show('here_is_the_embedded_map', written == served)
    show('here_embedded_object', code(d.GetDataHere('Embedded Object\t1\t8', other)))
    show('here_other_written', os.path.exists(other))
    for key, o, entry, path in (('here_global_too', d, 'Embed Source\t1\t9', other + '.1'),
                                ('here_workspace', d, 'Corvane Window Workspace\t1\t8', other + '.2'),
                                ('here_browser', b, 'Embed Source\t1\t8', other + '.3'),
                                ('here_relative', d, 'Embed Source\t1\t8', 'relative.stg')):
        show(key, code(o.GetDataHere(entry, path)))
        show(key + '_written', os.path.exists(path))
    show('advise', code(d.DAdvise('CF_BITMAP\t1\t16', dbus.Int32(0), dbus.ObjectPath('/'))))
    show('unadvise', code(d.DUnadvise(dbus.Int32(1))))
    show('enum_advise', code(d.EnumDAdvise()))


def programs():
    lx = obj(a.LXApplications())
    show('program_count', get(lx, 'ILXApplications', 'Count'))
    show('item0', iface(lx, 'ILXApplications').Item(dbus.Int32(0)))


def program_messages():
    talking, deaf = sys.argv[3], sys.argv[4]
    # The map generator starts the program it talks to.
    g = obj(a.CVMapGen())
    m = iface(g, 'ICVMapGen')
    put(g, 'ICVMapGen', 'LXApp', talking)
    a.Do('Run Application "%s"' % deaf)
    lx = iface(obj(a.LXApplications()), 'ILXApplications')
    prog_path = lx.Item('TALKING')
    prog = iface(obj(prog_path), 'ILexaformApplication')
    deaf_prog = iface(obj(lx.Item('deaf')), 'ILexaformApplication')
    globs = iface(obj(prog.LXGlobals()), 'ILXGlobals')

    def value(name):
        v = get(obj(globs.Item(name)), 'ILXGlobal', 'Value')
        return None if v == '' else str(v)

    show('eval', prog.Eval('weather'))
    show('eval_deaf', deaf_prog.Eval('weather') or None)
    prog.Do('hello program')
    show('deaf_do_code', code_of(lambda: deaf_prog.Do('nobody listens')))
    told = None
    for _ in range(100):
        told = value('Told')
        if told:
            break
        time.sleep(0.05)
    show('told', told)
    show('drawn_before', value('Drawn'))
    show('mapgen_code', code_of(lambda: m.MapGenHandler('zoom in')))
    show('drawn', value('Drawn'))
    show('told_after_mapgen', value('Told'))
    # LXApp emptied ends the program it started.
    put(g, 'ICVMapGen', 'LXApp', '')
    show('eval_ended', prog.Eval('weather') or None)
    show('do_ended_code', code_of(lambda: prog.Do('too late')))
    show('program_count_after', get(obj(a.LXApplications()), 'ILXApplications', 'Count'))


def listening_client():
    """A second connection of this client with a main loop, holding the application object:
    the connection (to hear signals on) and the application's interface on it."""
    from dbus.mainloop.glib import DBusGMainLoop
    DBusGMainLoop(set_as_default=True)
    own = dbus.SessionBus(private=True, mainloop=DBusGMainLoop())
    capp = own.get_object(NAME, APP)
    dbus.Interface(capp, 'org.corvane.Reference').AddRef()
    return own, dbus.Interface(capp, 'org.corvane.ICorvane2')


def callbacks():
    from gi.repository import GLib
    own, c = listening_client()
    heard = []
    own.add_signal_receiver(lambda path, text: heard.append(('status', str(text))), 'SetStatusText',
                            'org.corvane.Callbacks')
    own.add_signal_receiver(lambda path, window: heard.append(('window', int(window))), 'WindowContentsChanged',
                            'org.corvane.Callbacks')
    c.RegisterCallback('/cb')
    c.RegisterCallback('/cb')
    c.SetCallbackEvents('/cb', dbus.Int32(6))
    c.Do('Open Table "%s"' % counties)
    # Three changes of one window and two of the same status text before the loop is idle
    # (Do runs one statement a call: Run Command runs them all within it).
    c.Do('Run Command "Map From counties Set Map Zoom 500 Units ""mi"" Set Map Zoom 600 Units ""mi"" '
         'Set Map Zoom 700 Units ""mi"" StatusBar Message ""one"" StatusBar Message ""one"""')
    loop = GLib.MainLoop()
    GLib.timeout_add(2500, loop.quit)
    loop.run()
    show('status_calls', sum(1 for k, v in heard if k == 'status'))
    show('status_text', ' '.join(v for k, v in heard if k == 'status'))
    windows = [v for k, v in heard if k == 'window']
    show('window_calls', len(windows))
    show('front_window', a.Eval('FrontWindow()'))
    show('window_ids', ' '.join(str(w) for w in windows))


def menu_callbacks():
    # Menu items and buttons calling a client's method (Calling OLE) reach every client that
    # registered a callback and wants menu items, as the MenuItem signal with the method's
    # name and "CV:" and the command information of the choice.
    from gi.repository import GLib
    own, c = listening_client()
    heard = []
    own.add_signal_receiver(lambda path, method, text: heard.append('%s %s %s' % (path, method, text)),
                            'MenuItem', 'org.corvane.Callbacks')

    def listen():
        loop = GLib.MainLoop()
        GLib.timeout_add(1500, loop.quit)
        loop.run()
        said = ' | '.join(heard)
        del heard[:]
        return said

    # Before any callback is registered the choice reaches nobody, and fails nothing.
    c.Do('Create Menu "Client Tools" As "Notify" ID 8 Calling OLE "MenuPicked", '
         '"Other" ID 9 Calling OLE "Elsewhere"')
    c.Do('Run Menu Command ID 8')
    show('unregistered', listen())
    c.RegisterCallback('/cb')
    c.Do('Run Menu Command ID 8')
    c.Do('Run Menu Command ID 9')
    c.Do('Create ButtonPad "Client Pad" As PushButton Calling OLE "Pressed" ID 5')
    c.Do('Run Menu Command ID 5')
    show('registered', listen())
    # A client that asks for no menu items hears none.
    c.SetCallbackEvents('/cb', dbus.Int32(0))
    c.Do('Run Menu Command ID 8')
    show('events_off', listen())
    c.SetCallbackEvents('/cb', dbus.Int32(1))
    c.Do('Alter Menu Item ID 9 Calling OLE "Renamed"')
    c.Do('Run Menu Command ID 9')
    show('rebound', listen())


def vanish():
    # A second client takes references and ends without letting them go.
    child = subprocess.run([sys.executable, '-c', '''
import dbus, os
bus = dbus.SessionBus()
app = bus.get_object("%s", "%s")
dbus.Interface(app, "org.corvane.Reference").AddRef()
a = dbus.Interface(app, "org.corvane.ICorvane2")
g = bus.get_object("%s", a.CVMapGen())
dbus.Interface(g, "org.corvane.Reference").AddRef()
a.RegisterCallback("/gone")
os._exit(0)
''' % (NAME, APP, NAME)])
    show('child', child.returncode)


def ordinary():
    # Held while the launcher's input ends; let go once the test says so.
    show('held', 1)
    flag = os.path.join(work, 'release')
    for _ in range(600):
        if os.path.exists(flag):
            break
        time.sleep(0.05)
    show('released', 1)


def first_call():
    # What a user's script does: statements and expressions, one of them failing.
    a.Do('Open Table "%s"' % counties)
    show('rows', a.Eval('TableInfo(counties, 8)'))
    try:
        a.Do('Open Table "nowhere.tab"')
        show('failed', 'no')
    except dbus.DBusException as e:
        show('failed', e.get_dbus_name())


def first_property():
    show('version', get(app, 'ICorvane2', 'Version'))


def release_first():
    # The reference the first call took is the client's to let go: the server gives up its
    # name before it answers.
    show('sum', a.Eval('1+2'))
    show('left', ref.Release())
    show('owned_after_release', bool(daemon.NameHasOwner(NAME)))


def one_statement():
    # Do and RunCommand run one statement a call: a text holding a second (after a line
    # break, or on the same line after a quote a client put in) fails whole. What ran shows
    # in n and s, and in the file the second statement would have made.
    a.Do('Dim n As Integer')
    a.Do('Dim s As String')
    made = os.path.join(work, 'made.txt')
    cases = [
        ('two_lines', 'Do', 'n = 1\nn = 2'),
        ('crlf', 'Do', 'n = 3\r\nn = 4'),
        ('same_line', 'Do', 's = "x" n = 5'),
        ('run_command', 'RunCommand', 'n = 6\nn = 7'),
        ('file', 'Do', 's = "Open Table"\nOpen File "%s" For Output As #1' % made),
        ('trailing_break', 'Do', 'n = 8\n'),
        ('blank_lines', 'RunCommand', '\r\n  n = 9  \r\n\n'),
    ]
    for key, member, text in cases:
        a.Do('n = 0')
        a.Do('s = ""')
        show(key + '_code', code_of(lambda: getattr(a, member)(text)))
        show(key + '_last', get(app, 'ICorvane2', 'LastErrorCode'))
        show(key + '_message', get(app, 'ICorvane2', 'LastErrorMessage').strip())
        show(key + '_ran', '%s,%s' % (a.Eval('n'), a.Eval('Len(s)')))
    show('made', os.path.exists(made))


scenario = sys.argv[1]
globals()[scenario]()
if scenario not in UNHELD:
    ref.Release()

#!/usr/bin/python3
"""Runs one check of the board test page in WebKitGTK, the desktop host's web view.

    xvfb-run -a /usr/bin/python3 webkit_page.py URL READY CALL [PNG_OUT]

Loads URL, waits until the JavaScript expression READY is true, then awaits the page function named
CALL (a function on window that returns a JSON-able report) and prints its report as JSON. A report
with a "dataUrl" has that picture written to PNG_OUT instead of printed. Exits 1 when the page does
not answer within 60 s or the call fails.
"""
import base64
import json
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

url, ready, call = sys.argv[1:4]
png_out = sys.argv[4] if len(sys.argv) > 4 else None
window = Gtk.Window()
window.set_default_size(900, 900)
view = WebKit2.WebView()
window.add(view)
window.show_all()
outcome = {'code': 1}


def finish(report=None):
    if report is not None:
        print(json.dumps(report))
        outcome['code'] = 0
    Gtk.main_quit()


def called(v, result, _data=None):
    try:
        report = json.loads(v.evaluate_javascript_finish(result).to_string())
    except GLib.Error as error:
        print(f'{call} failed: {error.message}', file=sys.stderr)
        finish()
        return
    if isinstance(report, dict) and 'dataUrl' in report:
        data_url = report.pop('dataUrl')
        if png_out:
            with open(png_out, 'wb') as f:
                f.write(base64.b64decode(data_url.split(',', 1)[1]))
    finish(report)


def ready_checked(v, result, _data=None):
    if v.evaluate_javascript_finish(result).to_boolean():
        v.call_async_javascript_function(f'return JSON.stringify(await window[{json.dumps(call)}]());', -1,
                                         None, None, None, None, called, None)
    else:
        GLib.timeout_add(100, check_ready)


def check_ready():
    view.evaluate_javascript(f'Boolean({ready})', -1, None, None, None, ready_checked, None)
    return False


def load_changed(_view, event):
    if event == WebKit2.LoadEvent.FINISHED:
        check_ready()


view.connect('load-changed', load_changed)
GLib.timeout_add_seconds(60, lambda: finish() or False)
view.load_uri(url)
Gtk.main()
sys.exit(outcome['code'])

#!/usr/bin/python3
"""Makes one board picture on the board test page in WebKitGTK, the desktop host's web view.

    xvfb-run -a /usr/bin/python3 webkit_picture.py URL PNG_OUT

URL is the test page's share scene. Prints the page's picture report as JSON (the piece samples,
sizes and padding) and writes the picture to PNG_OUT; exits 1 when the page does not answer in time.
"""
import base64
import json
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

url, png_out = sys.argv[1], sys.argv[2]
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


def picture_made(v, result, _data=None):
    try:
        report = json.loads(v.evaluate_javascript_finish(result).to_string())
    except GLib.Error as error:
        print(f'picture failed: {error.message}', file=sys.stderr)
        finish()
        return
    with open(png_out, 'wb') as f:
        f.write(base64.b64decode(report.pop('dataUrl').split(',', 1)[1]))
    finish(report)


def ready_checked(v, result, _data=None):
    if v.evaluate_javascript_finish(result).to_boolean():
        v.call_async_javascript_function('return JSON.stringify(await window.__makePicture());', -1,
                                         None, None, None, None, picture_made, None)
    else:
        GLib.timeout_add(100, check_ready)


def check_ready():
    view.evaluate_javascript("document.querySelector('[data-testid=\"card-ready\"]')?.textContent === 'true'",
                             -1, None, None, None, ready_checked, None)
    return False


def load_changed(_view, event):
    if event == WebKit2.LoadEvent.FINISHED:
        check_ready()


view.connect('load-changed', load_changed)
GLib.timeout_add_seconds(60, lambda: finish() or False)
view.load_uri(url)
Gtk.main()
sys.exit(outcome['code'])

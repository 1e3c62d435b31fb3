#!/usr/bin/env python3
# Reads the accessibility bus as a screen reader does (pyatspi, AT-SPI): waits up to two minutes
# for the application whose name holds APP to show a web document whose texts hold every
# WORDS argument. Exit status 0 when found; else 1, with what was found.
#   listen_report.py APP WORDS...
import sys
import time

import pyatspi

LIMIT = 20000  # texts read from one document at most


def documents(node, found, depth=0):
    if depth > 40:
        return
    try:
        if node.getRoleName() in ("document web", "document frame"):
            found.append(node)
            return
        for i in range(node.childCount):
            documents(node.getChildAtIndex(i), found, depth + 1)
    except Exception:
        pass  # a node gone while being read


def texts(node, out, depth=0):
    if len(out) > LIMIT or depth > 60:
        return
    try:
        if node.name:
            out.append(node.name)
        try:
            text = node.queryText()
            out.append(text.getText(0, -1))
        except NotImplementedError:
            pass
        for i in range(node.childCount):
            texts(node.getChildAtIndex(i), out, depth + 1)
    except Exception:
        pass


def main():
    app_name, words = sys.argv[1], sys.argv[2:]
    heard = []
    apps = []
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [a.name for a in desktop if a is not None]
        for app in desktop:
            if app is None or app_name not in (app.name or ""):
                continue
            found = []
            documents(app, found)
            for doc in found:
                heard = []
                texts(doc, heard)
                whole = "\n".join(heard)
                if all(w in whole for w in words):
                    print("heard: " + " | ".join(w for w in words))
                    return 0
        time.sleep(1)
    print("applications on the bus: %s" % apps)
    print("missing: %s" % [w for w in words if w not in "\n".join(heard)])
    print("heard: %s" % " | ".join(t for t in heard[:40] if t.strip()))
    return 1


if __name__ == "__main__":
    sys.exit(main())

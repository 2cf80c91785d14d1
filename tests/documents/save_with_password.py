#!/usr/bin/python3
"""Saves a document through LibreOffice with a password to open, as a user does with File, Save
As, Save with password: a Word document (.docx) is then an encrypted package in a compound file.

Usage: save_with_password.py SOURCE TARGET FILTER, e.g. traps.fodt secret.docx "MS Word 2007 XML".
Needs LibreOffice (libreoffice-writer-nogui) and its Python bridge (python3-uno), so it runs with
the system's Python. The password is "secret".
"""
import os
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import NamedValue, PropertyValue


def prop(name, value):
    result = PropertyValue()
    result.Name = name
    result.Value = value
    return result


def main(source, target, filter_name):
    profile = tempfile.mkdtemp()
    pipe = 'lynxvale_fixtures_%d' % os.getpid()
    office = subprocess.Popen(
        ['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--invisible',
         '--norestore', '--accept=pipe,name=%s;urp;' % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desktop = None
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            'com.sun.star.bridge.UnoUrlResolver', local)
        for _ in range(150):
            try:
                context = resolver.resolve(
                    'uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
                break
            except Exception:
                time.sleep(0.2)
        desktop = context.ServiceManager.createInstanceWithContext(
            'com.sun.star.frame.Desktop', context)
        document = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(source)), '_blank', 0, ())
        # Office Open XML takes its password as encryption data; the standard encryption (AES)
        # is what Word 2007 and later open.
        encryption = uno.createUnoStruct(
            'com.sun.star.beans.PropertyValue', 'EncryptionData', 0,
            uno.Any('[]com.sun.star.beans.NamedValue',
                    (NamedValue('OOXPassword', 'secret'), NamedValue('CryptoType', 'Standard'))),
            0)
        document.storeToURL(uno.systemPathToFileUrl(os.path.abspath(target)),
                            (prop('FilterName', filter_name), encryption))
        document.close(True)
    finally:
        if desktop is not None:
            try:
                desktop.terminate()
            except Exception:
                pass
        try:
            office.wait(timeout=60)
        except subprocess.TimeoutExpired:
            office.kill()


if __name__ == '__main__':
    main(*sys.argv[1:4])

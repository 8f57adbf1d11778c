#!/usr/bin/env python3
"""Starts the map editor as tools/run.sh starts it, on a damaged project, and
finds the program's message about it.

    CheckStartUpMessages.py PROGRAM SETREG

PROGRAM is the program in its program folder (build/program/tolvane), SETREG
the settings tool. A copy of the program folder's demo project loses the
index of its roads; a settings store of the run's own names the copy as the
last project, and the program starts in its program folder, which opens the
last project when its window is first activated. The program writes every
message it shows (one that asks nothing) on the standard error output as
well: the layer's fault must come there, within a minute. The program is then
ended (the message box waits for a user).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading

program, setreg = sys.argv[1], sys.argv[2]
program_dir = os.path.dirname(os.path.abspath(program))

with tempfile.TemporaryDirectory() as work:
    project_dir = os.path.join(work, 'Demo')
    shutil.copytree(os.path.join(program_dir, 'Demo'), project_dir)
    shx = os.path.join(project_dir, 'demo', 'roads.shx')
    os.remove(shx)
    project = os.path.join(project_dir, 'demo.tvp')
    # The run's own settings store (and home): the user's stays as it is.
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, 'config'), HOME=work)
    if not env.get('DISPLAY') and not env.get('WAYLAND_DISPLAY'):
        env.setdefault('QT_QPA_PLATFORM', 'offscreen')
    subprocess.run([setreg, '--store', os.path.join(env['XDG_CONFIG_HOME'], 'tolvane', 'registry.reg'),
                    'HKEY_LOCAL_MACHINE\\SOFTWARE\\Tolvane 2', 'LastOpenTvpFile', project], check=True)

    expected = 'Ошибка открытия слоя roads.shp: нет файла индекса %s !' % shx
    said = []
    found = threading.Event()
    p = subprocess.Popen([os.path.join(program_dir, os.path.basename(program))], cwd=program_dir, env=env,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def read():
        for raw in p.stderr:
            line = raw.decode('utf-8', 'replace').rstrip('\n')
            said.append(line)
            if line == expected:
                found.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    found.wait(60)
    p.kill()
    p.wait()
    reader.join(5)
    if not found.is_set():
        print('no message "%s" within a minute; the program said:\n%s' % (expected, '\n'.join(said)))
        sys.exit(1)
    print('said: ' + expected)

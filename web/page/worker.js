// The page's worker: the core runs here, so that the page stays responsive while a large base
// loads or a consultation searches. A message {id, op, args} calls Core[op](...args); the answer
// is {id, result} or {id, error}; loading several files tells {id, progress} before each one.
// The one-file page (kbshell.html) runs this script from its own text, with the core's script
// (the .wasm inside it) and core.js before it; the served page loads them beside it.
'use strict';

if (typeof KbCore === 'undefined') importScripts('kbcore.js', 'core.js');

const ready = Core.create(KbCore);

// files: [{name, bytes, kind}]; loaded in turn, stopping at the first error.
function loadFiles(core, id, files) {
  let last = null;
  files.forEach((f, k) => {
    postMessage({ id, progress: { index: k + 1, count: files.length, name: f.name, size: f.bytes.length } });
    last = core.load(f.name, f.bytes, f.kind === undefined ? -1 : f.kind);
    if (last.warning) postMessage({ id, progress: { warning: last.warning } });
  });
  return last;
}

onmessage = async (event) => {
  const { id, op, args } = event.data;
  let core;
  try {
    core = await ready;
  } catch (e) {
    postMessage({ id, error: { message: 'Не удалось запустить ядро: ' + e } });
    return;
  }
  try {
    const result = op === 'loadFiles' ? loadFiles(core, id, args[0]) : core[op](...(args || []));
    postMessage({ id, result });
  } catch (e) {
    postMessage({ id, error: e.error || { message: String(e) } });
  }
};

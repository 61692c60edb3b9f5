// Assembles the page in the output folder from web/page/ and the two builds of the core there
// (kbcore.js with kbcore.wasm, and kbcore-single.js with the .wasm inside it):
//   index.html style.css app.js worker.js core.js   copied, the bundled examples filled in;
//   kbshell.html   one file: the style and the page's script inlined, and the worker's script
//                  (kbcore-single.js, core.js, worker.js) kept as a text element that the page
//                  starts the worker from.
//   node web/assemble.mjs PAGE_DIR OUT_DIR
import { readFileSync, writeFileSync, copyFileSync } from 'node:fs';
import { join } from 'node:path';

const [pageDir, outDir] = process.argv.slice(2);
const examplesDir = join(pageDir, '..', '..', 'examples');
const read = (dir, name) => readFileSync(join(dir, name), 'utf8');

// The bundled examples: id, title, goal, files.
const EXAMPLES = [
  ['walk', 'Прогулка: что надеть', 'одежда', ['walk.rul', 'walk.fct', 'walk.qst']],
  ['animals', 'Животные: кто это', 'животное', ['animals.rul', 'animals.qst']],
  ['computer', 'Компьютер: почему не работает', 'совет', ['computer.rul', 'computer.qst']],
];
const examples = EXAMPLES.map(([id, title, goal, files]) => ({
  id, title, goal,
  files: files.map((name) => ({ name, data: readFileSync(join(examplesDir, name)).toString('base64') })),
}));

// Text that must stand inside a <script> element: nothing in it may end the element early.
function scriptText(text, what) {
  if (/<\/script|<!--/i.test(text)) throw new Error(`${what} holds "</script" or "<!--"`);
  return text;
}

function replaceOnce(text, from, to) {
  const at = text.indexOf(from);
  if (at < 0 || text.indexOf(from, at + 1) >= 0) throw new Error(`not once in the page: ${from}`);
  return text.slice(0, at) + to + text.slice(at + from.length);
}

let page = replaceOnce(read(pageDir, 'index.html'),
  '<script id="kb-examples" type="application/json">[]</script>',
  `<script id="kb-examples" type="application/json">${scriptText(JSON.stringify(examples), 'examples')}</script>`);
writeFileSync(join(outDir, 'index.html'), page);
for (const name of ['style.css', 'app.js', 'worker.js', 'core.js'])
  copyFileSync(join(pageDir, name), join(outDir, name));

const workerSource = [read(outDir, 'kbcore-single.js'), read(pageDir, 'core.js'), read(pageDir, 'worker.js')]
  .join('\n;\n');
page = replaceOnce(page, '<link rel="stylesheet" href="style.css">',
  `<style>\n${read(pageDir, 'style.css')}</style>`);
page = replaceOnce(page, '<script src="app.js"></script>',
  `<script id="kb-worker" type="text/plain">${scriptText(workerSource, 'the worker')}</script>\n` +
  `<script>\n${scriptText(read(pageDir, 'app.js'), 'app.js')}</script>`);
writeFileSync(join(outDir, 'kbshell.html'), page);

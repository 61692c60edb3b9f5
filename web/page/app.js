// The page: the knowledge-base files opened or dropped, the lists and the checker's findings,
// the goal, each question in turn, the result with its explanation and its how tree. The core
// runs in a worker (worker.js); every call goes there and comes back as a promise. An error is
// shown with its file and line, and the page keeps what it showed before.
'use strict';

const $ = (id) => document.getElementById(id);
const LIST_LIMIT = 200;

// ---- The worker ----

function startWorker() {
  const inline = document.getElementById('kb-worker');
  if (!inline) return new Worker('worker.js');
  const url = URL.createObjectURL(new Blob([inline.textContent], { type: 'text/javascript' }));
  return new Worker(url);
}

const worker = startWorker();
let nextId = 1;
const waiting = new Map();
worker.onmessage = (event) => {
  const { id, result, error, progress } = event.data;
  const w = waiting.get(id);
  if (!w) return;
  if (progress) return w.progress && w.progress(progress);
  waiting.delete(id);
  if (error) w.reject(error);
  else w.resolve(result);
};

function call(op, args = [], progress, transfer = []) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject, progress });
    worker.postMessage({ id, op, args }, transfer);
  });
}

// ---- Showing ----

function showError(error) {
  const box = $('error');
  box.textContent = 'Ошибка: ' + (error.message || String(error));
  box.hidden = false;
}

function clearError() {
  $('error').hidden = true;
  $('error').textContent = '';
}

function setBusy(busy, text) {
  $('progress').hidden = !busy;
  $('status').textContent = text || '';
  for (const id of ['files', 'load-example', 'clear', 'consult'])
    $(id).disabled = busy;
}

function fillList(boxId, entries, count) {
  const box = $(boxId);
  box.querySelector('.count').textContent = count;
  const list = box.querySelector('ol, ul');
  list.replaceChildren(...entries.map((text) => {
    const li = document.createElement('li');
    li.textContent = text;
    return li;
  }));
  const more = box.querySelector('.more');
  more.hidden = count <= entries.length;
  more.textContent = `Показаны первые ${entries.length} из ${count}.`;
}

async function refreshBase() {
  const lists = await call('lists', [LIST_LIMIT]);
  fillList('rules', lists.rules, lists.counts.rules);
  fillList('facts', lists.facts, lists.counts.facts);
  fillList('questions', lists.questions, lists.counts.questions);
  $('goals').replaceChildren(...lists.goals.map((g) => {
    const o = document.createElement('option');
    o.value = g;
    return o;
  }));
  const check = await call('check');
  fillList('findings', check.lines.slice(0, LIST_LIMIT), check.lines.length);
  return lists.counts;
}

function countsText(c) {
  return `Загружено: правил — ${c.rules}, фактов — ${c.facts}, вопросов — ${c.questions}.`;
}

// ---- Loading ----

// files: [{name, bytes, kind?}]; added to what is loaded.
async function loadFiles(files) {
  if (!files.length) return;
  clearError();
  hideConsultation();
  const warnings = [];
  setBusy(true, 'Загрузка…');
  try {
    await call('loadFiles', [files], (p) => {
      if (p.warning) warnings.push(p.warning);
      else setBusy(true, `Загрузка файла ${p.index} из ${p.count}: ${p.name}`);
    }, files.map((f) => f.bytes.buffer));
  } catch (error) {
    showError(error);
  }
  const counts = await refreshBase();
  setBusy(false, countsText(counts) + (warnings.length ? ' ' + warnings.join(' ') : ''));
}

async function readChosen(fileList) {
  const files = [];
  for (const f of fileList) files.push({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) });
  return files;
}

function fromBase64(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

function embedded(id) {
  const element = document.getElementById(id);
  return element ? JSON.parse(element.textContent) : null;
}

// ---- The consultation ----

function hideConsultation() {
  $('question').hidden = true;
  $('result').hidden = true;
  $('goal-warning').hidden = true;
}

function show(state) {
  $('why-text').hidden = true;
  if (state.asking) showQuestion(state);
  else showResult(state);
}

function showQuestion(q) {
  $('result').hidden = true;
  $('question').hidden = false;
  $('question-text').textContent = q.prompt;
  const earlier = $('earlier');
  earlier.hidden = !q.earlier;
  if (q.earlier)
    earlier.textContent = q.earlier.dontKnow ? 'В прошлый раз вы ответили «Не знаю».'
                                             : `В прошлый раз вы ответили: ${q.earlier.text}`;
  $('offered').replaceChildren(...q.offered.map((value) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'value';
    b.textContent = value;
    b.addEventListener('click', () => step('answerWith', [value]));
    return b;
  }));
  $('answer').value = '';
  $('question-text').focus();
}

async function showResult(state) {
  $('question').hidden = true;
  $('no-value').hidden = state.lines.length > 0;
  $('result-lines').replaceChildren(...state.lines.map((text) => {
    const li = document.createElement('li');
    li.textContent = text;
    return li;
  }));
  const explanation = await call('explanation');
  $('explanation').replaceChildren(...explanation.lines.map((text) => {
    const li = document.createElement('li');
    li.textContent = text;
    return li;
  }));
  $('explanation-box').open = explanation.lines.length <= 100;
  const how = await call('how');
  $('how').replaceChildren(howTree(how.text));
  $('result').hidden = false;
  $('result-title').focus();
  refreshBase().catch(showError);
}

// The how text (two blanks a level, "[уровень N] " below the indented levels) as nested
// <details>: a line with lines under it opens and closes them.
function howTree(text) {
  const root = document.createDocumentFragment();
  const stack = [{ depth: -1, box: root }];
  const lines = text.split('\n').filter((l) => l.length);
  lines.forEach((line, k) => {
    let depth = line.length - line.trimStart().length;
    depth /= 2;
    let body = line.trimStart();
    const deep = /^\[уровень (\d+)\] /.exec(body);
    if (deep) {
      depth = Number(deep[1]) - 1;
      body = body.slice(deep[0].length);
    }
    while (stack[stack.length - 1].depth >= depth) stack.pop();
    const next = lines[k + 1];
    const nextDepth = next === undefined ? -1 : nextLineDepth(next);
    let node;
    if (nextDepth > depth) {
      node = document.createElement('details');
      node.open = depth < 2;
      const summary = document.createElement('summary');
      summary.textContent = body;
      node.append(summary);
      stack[stack.length - 1].box.append(node);
      stack.push({ depth, box: node });
    } else {
      node = document.createElement('div');
      node.className = 'leaf';
      node.textContent = body;
      stack[stack.length - 1].box.append(node);
    }
  });
  return root;
}

function nextLineDepth(line) {
  const body = line.trimStart();
  const deep = /^\[уровень (\d+)\] /.exec(body);
  return deep ? Number(deep[1]) - 1 : (line.length - body.length) / 2;
}

async function step(op, args = []) {
  clearError();
  try {
    const state = await call(op, args);
    if (state.refused) {
      $('why-text').hidden = false;
      $('why-text').textContent = state.refused;
      return;
    }
    show(state);
  } catch (error) {
    showError(error);
  }
}

async function begin(goal) {
  clearError();
  hideConsultation();
  try {
    const state = await call('begin', [goal]);
    $('goal-warning').hidden = !state.warning;
    $('goal-warning').textContent = state.warning || '';
    show(state);
  } catch (error) {
    showError(error);
  }
}

function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// ---- Wiring ----

$('files').addEventListener('change', async (event) => {
  await loadFiles(await readChosen(event.target.files));
  event.target.value = '';
});

document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', async (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  await loadFiles(await readChosen(event.dataTransfer.files));
});

const examples = embedded('kb-examples') || [];
for (const e of examples) {
  const o = document.createElement('option');
  o.value = e.id;
  o.textContent = e.title;
  $('example').append(o);
}
$('load-example').addEventListener('click', async () => {
  const e = examples.find((x) => x.id === $('example').value);
  if (!e) return showError({ message: 'Выберите пример в списке.' });
  await loadFiles(e.files.map((f) => ({ name: f.name, bytes: fromBase64(f.data) })));
  $('goal').value = e.goal;
});

$('clear').addEventListener('click', async () => {
  clearError();
  hideConsultation();
  try {
    await call('clear');
    const counts = await refreshBase();
    $('status').textContent = countsText(counts);
  } catch (error) {
    showError(error);
  }
});

$('goal-form').addEventListener('submit', (event) => {
  event.preventDefault();
  begin($('goal').value.trim());
});
$('answer-form').addEventListener('submit', (event) => {
  event.preventDefault();
  step('answerWith', [$('answer').value]);
});
$('why').addEventListener('click', async () => {
  try {
    const state = await call('why');
    $('why-text').textContent = (state.why || []).join('\n');
    $('why-text').hidden = false;
  } catch (error) {
    showError(error);
  }
});
$('back').addEventListener('click', () => step('back'));
$('dont-know').addEventListener('click', () => step('dontKnow'));
$('save-log').addEventListener('click', async () => {
  try {
    download(await call('logBytes'), 'объяснение.log');
  } catch (error) {
    showError(error);
  }
});
$('anew').addEventListener('click', async () => {
  clearError();
  hideConsultation();
  try {
    await call('anew');
    await refreshBase();
  } catch (error) {
    showError(error);
  }
  $('goal').focus();
});

// A published page carries its base and opens on the consultation.
(async () => {
  const base = embedded('kb-base');
  if (!base) {
    await refreshBase().catch(showError);
    return;
  }
  $('published-note').hidden = false;
  $('published-note').textContent = 'База знаний этой страницы: ' +
    base.files.map((f) => f.name).join(', ') + '.';
  await loadFiles(base.files.map((f) => ({ name: f.name, kind: f.kind, bytes: fromBase64(f.data) })));
  $('goal').value = base.goal;
  $('consult-area').scrollIntoView();
  $('goal').focus();
})();

// The binding under Node against kbconsult, byte for byte: the example consultations through the
// page's core (build/web/kbcore.js with core.js) give what kbconsult gives for the same files and
// answers: the result lines, the -e lines, the --how tree, the --check findings, the -l file,
// the --needs lines and a saved rules file. Answers run out as "I don't know" (kbconsult's empty
// answer at the end of its answers); a wrong answer taken back with "Back" and answered again
// gives the straight consultation; "Why" and a refused "Back" give their texts; an error names
// its file and line as kbconsult does and keeps what was read before it.
//   node --no-experimental-fetch tests/web/binding_test.mjs WEB_DIR KBCONSULT SOURCE_DIR
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, copyFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const [webDir, kbconsult, sourceDir] = process.argv.slice(2).map((p) => resolve(p));
const require = createRequire(import.meta.url);
const KbCore = require(join(webDir, 'kbcore.js'));
const { Core } = require(join(webDir, 'core.js'));
const examples = join(sourceDir, 'examples');
const walk = ['walk.rul', 'walk.fct', 'walk.qst'];
const data = join(sourceDir, 'tests', 'web', 'data');

let failures = 0, checks = 0;
function check(ok, what, detail = '') {
  checks += 1;
  if (ok) return;
  failures += 1;
  console.error(`FAIL: ${what}${detail ? '\n' + detail : ''}`);
}
function same(actual, expected, what) {
  const a = Buffer.from(actual), e = Buffer.from(expected);
  check(a.equals(e), what, `expected:\n${e.toString()}\nactual:\n${a.toString()}`);
}

// The consultations of tests/console/examples_test.sh: name, goal, answers, files.
const SCENARIOS = [
  ['walk', 'одежда', 'walk-answers.txt', ['walk.rul', 'walk.fct', 'walk.qst']],
  ['computer', 'совет', 'computer-answers.txt', ['computer.rul', 'computer.qst']],
  ['computer-power', 'совет', 'computer-power-answers.txt', ['computer.rul', 'computer.qst']],
  ['animals', 'животное', 'animals-answers.txt', ['animals.rul', 'animals.qst']],
  ['animals-viper', 'животное', 'animals-viper-answers.txt', ['animals.rul', 'animals.qst']],
];

function answersOf(name) {
  for (const dir of [examples, join(sourceDir, 'tests', 'data', 'examples')]) {
    try {
      return readFileSync(join(dir, name), 'utf8').split('\n').filter((l, k, all) => k < all.length - 1 || l);
    } catch { /* the next folder */ }
  }
  throw new Error('no answers file ' + name);
}

function fileFrom(name) {
  for (const dir of [examples, data]) {
    try {
      return readFileSync(join(dir, name));
    } catch { /* the next folder */ }
  }
  throw new Error('no file ' + name);
}

// kbconsult in a folder of its own holding copies of the files, named as given.
function console_(files, args, answers) {
  const dir = mkdtempSync(join(tmpdir(), 'kbweb-'));
  try {
    for (const f of files) writeFileSync(join(dir, f), fileFrom(f));
    if (answers) writeFileSync(join(dir, 'answers.txt'), answers.map((a) => a + '\n').join(''));
    const run = spawnSync(kbconsult, [...files, ...args], { cwd: dir, input: '' });
    let log = null;
    try { log = readFileSync(join(dir, 'out.log')); } catch { /* none written */ }
    let saved = null;
    try { saved = readFileSync(join(dir, 'saved.rul')); } catch { /* none written */ }
    return { stdout: run.stdout, stderr: run.stderr.toString(), status: run.status, log, saved };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function coreWith(files) {
  const core = await Core.create(KbCore);
  for (const f of files) core.load(f, fileFrom(f));
  return core;
}

const lines = (list) => list.map((l) => l + '\n').join('');

// What kbconsult prints for -g GOAL -e --how --check, made from the binding's answers.
function printed(core, result) {
  return lines(result.lines) + lines(core.explanation().lines) + core.how().text + lines(core.check().lines);
}

const CONSULT_ITEMS = (goal) => ['-g', goal, '-a', 'answers.txt', '-e', '--how', '--check', '-l', 'out.log'];

// Answers the questions from `answers`, in turn, "I don't know" once they run out.
function answerAll(core, state, answers) {
  let k = 0;
  while (state.asking) state = k < answers.length ? core.answerWith(answers[k++]) : core.dontKnow();
  return state;
}

async function straight([name, goal, answersFile, files]) {
  const answers = answersOf(answersFile);
  const expected = console_(files, CONSULT_ITEMS(goal), answers);
  const core = await coreWith(files);
  const result = answerAll(core, core.begin(goal), answers);
  same(printed(core, result), expected.stdout, `${name}: results, -e, --how, --check`);
  same(core.logBytes(), expected.log, `${name}: the .log bytes`);
  return answers;
}

// The words --how adds for an answer given as "I don't know", which an answers file that ran out
// does not give: the page's tree is kbconsult's with them taken out.
const DONT_KNOW_WORDS = ' — пользователь ответил «не знаю»';

// The answers cut after k: the rest "I don't know", as kbconsult's answers running out.
async function dontKnow([name, goal, , files], answers) {
  for (let k = 0; k < answers.length; ++k) {
    const given = answers.slice(0, k);
    const expected = console_(files, CONSULT_ITEMS(goal), given);
    const core = await coreWith(files);
    const result = answerAll(core, core.begin(goal), given);
    const shown = printed(core, result);
    same(shown.replaceAll(DONT_KNOW_WORDS, ''), expected.stdout,
      `${name}: "I don't know" after ${k} answers`);
    same(core.logBytes(), expected.log, `${name}: the .log after ${k} answers and "I don't know"`);
  }
}

// Question i answered wrong, taken back and answered right: the straight consultation.
async function back([name, goal, , files], answers) {
  const expected = console_(files, CONSULT_ITEMS(goal), answers);
  for (let i = 0; i < answers.length; ++i) {
    const core = await coreWith(files);
    let state = core.begin(goal);
    for (let k = 0; k < i; ++k) state = core.answerWith(answers[k]);
    const prompt = state.prompt;
    state = core.answerWith('не то');
    state = core.back();
    check(state.asking && state.prompt === prompt, `${name}: Back after question ${i + 1} asks it again`);
    check(state.earlier && state.earlier.text === 'не то', `${name}: Back tells the earlier answer`);
    state = answerAll(core, core.answerWith(answers[i]), answers.slice(i + 1));
    same(printed(core, state), expected.stdout, `${name}: question ${i + 1} answered again after Back`);
    same(core.logBytes(), expected.log, `${name}: the .log after Back at question ${i + 1}`);
  }
}

async function needsAndSave([name, goal, , files]) {
  const expected = console_(files, ['--needs', goal, '--save-rules', 'saved.rul']);
  const core = await coreWith(files);
  same(lines(core.needs(goal).lines), expected.stdout, `${name}: --needs`);
  same(core.saveBytes(0), expected.saved, `${name}: the rules saved`);
}

async function whyAndRefusal() {
  const core = await coreWith(['walk.rul', 'walk.fct', 'walk.qst']);
  core.begin('одежда');
  same(lines(core.why().why), lines([
    'Спрашиваю «термометр»: без этого значения нельзя проверить правила, ведущие к цели «одежда»:',
    'правило2 ищет значение «температура»:',
    '  если термометр=ниже нуля — ищется сейчас',
    '  то температура=мороз (100%)',
    'правило5 ищет значение «одежда»:',
    '  если температура=мороз — ищется сейчас',
    '  то одежда=пуховик (90%)',
  ]), 'walk: why the first question');
  const refused = core.back();
  check(refused.refused === 'Это первый вопрос консультации: предыдущего вопроса нет' &&
        refused.prompt === 'Сколько градусов показывает термометр за окном?', 'walk: Back at the first question');
  const fresh = await coreWith(['walk.rul', 'walk.qst']);
  fresh.begin('термометр');
  same(lines(fresh.why().why), lines(['Спрашиваю «термометр»: это цель консультации, и ни одно правило не дало её значения.']),
       'walk: why the goal itself is asked');
}

// "Новая консультация": the same consultation again, from the stated facts.
async function anew() {
  const answers = answersOf('walk-answers.txt');
  const expected = console_(walk, CONSULT_ITEMS('одежда'), answers);
  const core = await coreWith(walk);
  answerAll(core, core.begin('одежда'), answers);
  check(core.anew().counts.facts === 1, 'anew: the stated fact alone');
  const state = core.begin('одежда');
  check(state.asking && state.obj === 'термометр', 'anew: the first question asked again');
  same(printed(core, answerAll(core, state, answers)), expected.stdout, 'anew: the consultation again');
  same(core.logBytes(), expected.log, 'anew: its .log');
}

async function errors() {
  const expected = console_(['walk.rul', 'bad-number.fct'], []);
  const core = await Core.create(KbCore);
  core.load('walk.rul', fileFrom('walk.rul'));
  let error = null;
  try {
    core.load('bad-number.fct', fileFrom('bad-number.fct'));
  } catch (e) {
    error = e.error;
  }
  check(error && error.file === 'bad-number.fct' && error.line === 2, 'a bad number: its file and line');
  same(error ? error.message + '\n' : '', expected.stderr, 'a bad number: the message as kbconsult prints it');
  const lists = core.lists(10);
  check(lists.counts.rules === 9 && lists.facts.join() === 'прогноз=дождь (70%)',
        'a bad number: what was read before it stays', JSON.stringify(lists));
  let unknown = null;
  try {
    core.load('walk.txt', fileFrom('walk.rul'));
  } catch (e) {
    unknown = e.error;
  }
  check(unknown && unknown.text.startsWith('Неизвестный вид файла "walk.txt"'), 'a file of no known kind');
  check(core.load('walk.txt', fileFrom('walk.qst'), 2).counts.questions === 4, 'a file loaded as a kind named');
  let empty = null;
  try {
    core.begin('');
  } catch (e) {
    empty = e.error;
  }
  check(empty && empty.text === 'Требуется ввести цель', 'the empty goal');
}

for (const scenario of SCENARIOS) {
  const answers = await straight(scenario);
  await dontKnow(scenario, answers);
  await back(scenario, answers);
  await needsAndSave(scenario);
}
await whyAndRefusal();
await anew();
await errors();
if (failures) {
  console.error(`${failures} of ${checks} checks failed`);
  process.exit(1);
}
console.log(`The binding gives what kbconsult gives: ${checks} checks.`);

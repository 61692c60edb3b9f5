// The page in a real browser: the system's Chromium, headless, driven by playwright-core, at a
// desktop and at a phone width. Served on 127.0.0.1: the walk example opened through the file
// input, "одежда" consulted by clicking the offered value, the results, "Почему?", "Назад",
// "Не знаю", the downloaded explanation against kbconsult -l, the how tree, "Новая консультация";
// a file with a bad number shown with its file and line, the base read before it kept. From
// file://: the one-file page with a bundled example, and a page published by kbconsult --publish.
// A screenshot of every step goes to /tmp/web-shots/ (or $KB_WEB_SHOTS).
//   node tests/web/page_test.mjs WEB_DIR KBCONSULT SOURCE_DIR     (status 77: no playwright-core)
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, extname, delimiter } from 'node:path';
import { pathToFileURL } from 'node:url';

const [webDir, kbconsult, sourceDir] = process.argv.slice(2).map((p) => resolve(p));
const require = createRequire(join(sourceDir, 'package.json'));
let chromiumApi;
try {
  chromiumApi = require('playwright-core').chromium;
} catch {
  console.log('playwright-core is not installed (npm ci): the page tests are skipped');
  process.exit(77);
}
const examples = join(sourceDir, 'examples');
const shots = process.env.KB_WEB_SHOTS || '/tmp/web-shots';
mkdirSync(shots, { recursive: true });

let failures = 0;
function check(ok, what, detail = '') {
  if (ok) return;
  failures += 1;
  console.error(`FAIL: ${what}${detail ? '\n' + detail : ''}`);
}

// The browser found on PATH (or $KB_CHROMIUM), as users' browsers live in many places.
function findChromium() {
  if (process.env.KB_CHROMIUM) return process.env.KB_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter))
    for (const name of ['chromium', 'chromium-browser'])
      if (existsSync(join(dir, name))) return join(dir, name);
  throw new Error('no chromium on PATH');
}

// kbconsult in a folder of copies; returns its stdout and the files it wrote that are asked for.
function kbconsultIn(files, args, answers, wanted = []) {
  const dir = mkdtempSync(join(tmpdir(), 'kbpage-'));
  try {
    for (const f of files) writeFileSync(join(dir, f), readFileSync(join(examples, f)));
    writeFileSync(join(dir, 'answers.txt'), answers.map((a) => a + '\n').join(''));
    const run = spawnSync(kbconsult, [...files, ...args], { cwd: dir, input: '' });
    const out = { stdout: run.stdout.toString(), status: run.status };
    for (const w of wanted) out[w] = readFileSync(join(dir, w));
    return out;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm' };
function serve(dir) {
  const server = createServer((req, res) => {
    const path = join(dir, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!path.startsWith(dir) || !existsSync(path)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[extname(path)] || 'application/octet-stream' });
    res.end(readFileSync(path));
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

const WIDTHS = [['desktop', { width: 1280, height: 900 }], ['phone', { width: 375, height: 740 }]];
const walk = ['walk.rul', 'walk.fct', 'walk.qst'];

async function shot(page, name) {
  await page.screenshot({ path: join(shots, name + '.png'), fullPage: true });
}

async function resultLines(page) {
  await page.locator('#result').waitFor({ state: 'visible' });
  return (await page.locator('#result-lines li').allTextContents()).map((l) => l + '\n').join('');
}

// The walk consultation through the file input: every button of the question and the result.
async function consultWalk(page, base, width) {
  const name = (step) => `${width}-${step}`;
  await page.goto(base + '/index.html');
  await page.getByLabel('Открыть файлы').setInputFiles(walk.map((f) => join(examples, f)));
  await page.locator('#status', { hasText: 'Загружено' }).waitFor();
  check((await page.locator('#status').textContent()).includes('правил — 9, фактов — 1, вопросов — 4'),
        `${width}: the counts after loading`);
  check(await page.locator('#goals option[value="одежда"]').count() === 1, `${width}: "одежда" offered as a goal`);
  await page.locator('#rules summary').click();
  await shot(page, name('1-loaded'));

  await page.getByLabel('Цель').fill('одежда');
  await page.getByRole('button', { name: 'Достижение цели' }).click();
  await page.locator('#question-text', { hasText: 'Сколько градусов' }).waitFor();
  check(await page.evaluate(() => document.activeElement.id) === 'question-text', `${width}: the question takes the focus`);
  await shot(page, name('2-question'));

  await page.getByRole('button', { name: 'Почему?' }).click();
  await page.locator('#why-text', { hasText: 'Спрашиваю «термометр»' }).waitFor();
  await shot(page, name('3-why'));

  await page.getByRole('button', { name: 'Назад' }).click();
  await page.locator('#why-text', { hasText: 'Это первый вопрос консультации' }).waitFor();

  await page.getByRole('button', { name: 'от 0 до 15', exact: true }).click();
  const answered = kbconsultIn(walk, ['-g', 'одежда', '-a', 'answers.txt', '-l', 'out.log'], ['от 0 до 15'], ['out.log']);
  check(await resultLines(page) === answered.stdout, `${width}: the results`, await resultLines(page));
  const how = page.locator('#how > details').first();
  check(await how.locator('summary').first().textContent() === 'одежда=плащ (50%)', `${width}: the how tree's first value`);
  await page.locator('#how-box > summary').click();
  await shot(page, name('4-result'));
  await how.locator('summary').first().click(); // closes it
  check(!(await how.evaluate((d) => d.open)), `${width}: a node of the how tree closes`);

  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Сохранить объяснение' }).click()]);
  const saved = readFileSync(await download.path());
  check(saved.equals(answered['out.log']), `${width}: the saved explanation is kbconsult's -l file`);

  await page.getByRole('button', { name: 'Новая консультация' }).click();
  check(await page.locator('#result').isHidden(), `${width}: "Новая консультация" leaves the result`);
  await page.waitForFunction(() => document.activeElement.id === 'goal').catch(() =>
    check(false, `${width}: then the goal field has the focus`));

  // "Не знаю" moves on to the next question; "Назад" comes back with the earlier answer told.
  await page.getByRole('button', { name: 'Достижение цели' }).click();
  await page.locator('#question-text', { hasText: 'Сколько градусов' }).waitFor();
  await page.getByRole('button', { name: 'Не знаю' }).click();
  await page.locator('#question-text', { hasText: 'Какая на улице температура?' }).waitFor();
  await shot(page, name('5-dont-know'));
  await page.getByRole('button', { name: 'Назад' }).click();
  await page.locator('#question-text', { hasText: 'Сколько градусов' }).waitFor();
  check(await page.locator('#earlier').textContent() === 'В прошлый раз вы ответили «Не знаю».', `${width}: the earlier answer after Back`);
  await shot(page, name('6-back'));
  for (const next of ['Какая на улице температура?', 'Введите значение для одежда', null]) {
    await page.getByRole('button', { name: 'Не знаю' }).click();
    if (next) await page.locator('#question-text', { hasText: next }).waitFor();
  }
  const unknown = kbconsultIn(walk, ['-g', 'одежда', '-a', 'answers.txt', '-l', 'out.log'], [], ['out.log']);
  check(await resultLines(page) === unknown.stdout, `${width}: the results after "Не знаю" to every question`, unknown.stdout);
  const [again] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Сохранить объяснение' }).click()]);
  check(readFileSync(await again.path()).equals(unknown['out.log']), `${width}: the explanation after "Не знаю"`);
  await shot(page, name('7-dont-know-result'));
  await page.getByRole('button', { name: 'Новая консультация' }).click();
}

// Steps after the first consultation, at the result: Back, the earlier answer, the keyboard.
async function backAndKeyboard(page, width) {
  await page.getByLabel('Цель').fill('одежда');
  await page.getByRole('button', { name: 'Достижение цели' }).click();
  await page.locator('#question-text', { hasText: 'Сколько градусов' }).waitFor();
  await page.getByLabel('Другой ответ').focus();
  await page.keyboard.type('от 0 до 15');
  await page.keyboard.press('Enter');
  check(await resultLines(page) === 'плащ (50%)\nкуртка (40%)\n', `${width}: a typed answer with Enter`);
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => document.activeElement.tagName);
  check(['BUTTON', 'SUMMARY'].includes(focused), `${width}: Tab goes on to a control of the result (${focused})`);
  await shot(page, name(width, '8-keyboard'));
}

const name = (width, step) => `${width}-${step}`;

async function badNumber(page, base, width) {
  await page.goto(base + '/index.html');
  await page.getByLabel('Открыть файлы').setInputFiles([join(examples, 'walk.rul'),
    join(sourceDir, 'tests', 'web', 'data', 'bad-number.fct')]);
  await page.locator('#error').waitFor({ state: 'visible' });
  const text = await page.locator('#error').textContent();
  check(text === "Ошибка: bad-number.fct:2: 'девяносто' is not a valid integer value.", `${width}: a bad number's file and line`, text);
  await page.locator('#status', { hasText: 'Загружено' }).waitFor();
  check((await page.locator('#status').textContent()).includes('правил — 9, фактов — 1'), `${width}: what was read before the error stays`);
  await shot(page, name(width, '9-bad-number'));
}

async function singleFile(page, width) {
  await page.goto(pathToFileURL(join(webDir, 'kbshell.html')).href);
  await page.getByLabel('Пример').selectOption('walk');
  await page.getByRole('button', { name: 'Загрузить пример' }).click();
  await page.locator('#status', { hasText: 'Загружено' }).waitFor();
  check(await page.getByLabel('Цель').inputValue() === 'одежда', `${width}: the example fills its goal`);
  await page.getByRole('button', { name: 'Достижение цели' }).click();
  await page.getByRole('button', { name: 'от 0 до 15', exact: true }).click();
  check(await resultLines(page) === 'плащ (50%)\nкуртка (40%)\n', `${width}: the one-file page from file://`);
  await shot(page, name(width, '10-single-file'));
}

async function published(page, width) {
  const dir = mkdtempSync(join(tmpdir(), 'kbpub-'));
  try {
    const out = join(dir, 'прогулка.html');
    const run = spawnSync(kbconsult, [...walk.map((f) => join(examples, f)), '-g', 'одежда', '-a',
      join(examples, 'walk-answers.txt'), '--publish', out]);
    check(run.status === 0, 'kbconsult --publish', run.stderr.toString());
    await page.goto(pathToFileURL(out).href);
    await page.locator('#status', { hasText: 'Загружено' }).waitFor();
    check(await page.getByLabel('Цель').inputValue() === 'одежда', `${width}: the published goal`);
    check(await page.evaluate(() => document.activeElement.id) === 'goal', `${width}: the published page opens on the goal`);
    check((await page.locator('#status').textContent()).includes('фактов — 1,'), `${width}: the base published as stated, not as consulted`);
    await shot(page, name(width, '11-published'));
    await page.getByRole('button', { name: 'Достижение цели' }).click();
    await page.getByRole('button', { name: 'ниже нуля', exact: true }).click();
    const expected = kbconsultIn(walk, ['-g', 'одежда', '-a', 'answers.txt'], ['ниже нуля']);
    check(await resultLines(page) === expected.stdout, `${width}: the published page consults`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const server = await serve(webDir);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await chromiumApi.launch({
  executablePath: findChromium(),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  for (const [width, viewport] of WIDTHS) {
    const context = await browser.newContext({ viewport, acceptDownloads: true, locale: 'ru-RU' });
    const page = await context.newPage();
    page.setDefaultTimeout(20000);
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
    await consultWalk(page, base, width);
    await backAndKeyboard(page, width);
    await badNumber(page, base, width);
    await singleFile(page, width);
    await published(page, width);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
    check(!overflow, `${width}: nothing wider than the screen`);
    check(problems.length === 0, `${width}: no errors in the page`, problems.join('\n'));
    await context.close();
  }
} catch (e) {
  failures += 1;
  console.error('FAIL: ' + (e.stack || e));
} finally {
  await browser.close();
  server.close();
}
if (failures) {
  console.error(`${failures} failure(s); screenshots in ${shots}`);
  process.exit(1);
}
console.log(`The page works at both widths; screenshots in ${shots}`);

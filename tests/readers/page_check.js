// Loads each web bulletin in headless Chromium and checks it as a visitor's
// browser shows it: the tables' text against the leaderboard, nothing fetched and
// no script, and at every width from a small phone to a wide desktop the contrast
// of every text as computed, no horizontal scroll, no word broken inside, each
// class's heading on one line, compact cards on a phone, and no violation that
// axe-core finds.
//
//   node page_check.js CHROMIUM WORKDIR PAGE EXPECTED.json [PAGE EXPECTED.json ...]
//   node page_check.js CHROMIUM WORKDIR --screenshot OUT.png PAGE

'use strict';

const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const axeSource = require('axe-core').source;

const kAA = 4.5;
const kWidths = [320, 360, 768, 1024, 1280, 1920];
const kPhoneWidth = 360;
// A leader's card on a phone: rank and name, the figures, the bar; a long name or
// narrow screen may take one or two more lines, no more.
const kCardLines = 5;

function browserFlags(workdir) {
  const flags = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
    `--user-data-dir=${fs.mkdtempSync(path.join(workdir, 'chromium-'))}`,
  ];
  // Chromium's sandbox refuses to run as root; an ordinary user keeps it.
  if (process.getuid && process.getuid() === 0) {
    flags.push('--no-sandbox');
  }
  return flags;
}

// Runs in the page: every text with the colour it is drawn in and the colour
// behind it, the pseudo-element labels of the phone layout included.
function textColours() {
  const parse = (text) => {
    const m = text.match(/rgba?\(([^)]+)\)/);
    const parts = m ? m[1].split(',').map((p) => parseFloat(p)) : [0, 0, 0, 0];
    return { rgb: parts.slice(0, 3), alpha: parts.length > 3 ? parts[3] : 1 };
  };
  const behind = (element) => {
    for (let e = element; e; e = e.parentElement) {
      const bg = parse(getComputedStyle(e).backgroundColor);
      if (bg.alpha > 0) return bg.rgb;
    }
    return [255, 255, 255];
  };
  const found = [];
  for (const element of document.querySelectorAll('body *')) {
    const style = getComputedStyle(element);
    if (style.display === 'none' || style.visibility === 'hidden') continue;
    const own = [...element.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
    if (own) found.push({ what: element.tagName + ' ' + element.textContent.trim().slice(0, 30),
                          fg: parse(style.color).rgb, bg: behind(element) });
    const before = getComputedStyle(element, '::before');
    if (before.content && before.content !== 'none' && before.content !== 'normal') {
      found.push({ what: element.tagName + '::before ' + before.content,
                   fg: parse(before.color).rgb, bg: behind(element) });
    }
  }
  return found;
}

function luminance(rgb) {
  const [r, g, b] = rgb.map((c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// Runs in the page: every text as rendered, cut into the lines it is drawn on,
// where a line ends inside a word (no blank on either side of the break, nor a
// name's own hyphen before it); the
// words of screen-reader text drawn in a 1 px box are not looked at. Also each
// caption that takes more than one line, and the tallest leader's row in lines.
function brokenWords() {
  const tiny = (element) => {
    for (let e = element; e; e = e.parentElement) {
      if (e.getBoundingClientRect().width <= 1) return true;
    }
    return false;
  };
  const broken = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent;
    if (!text.trim() || tiny(node.parentElement)) continue;
    // A name (the BBS's in the heading, a caller's) may break after a hyphen of its
    // own, as typesetting does; a protocol or a figure never.
    const namesAllowHyphenBreak = node.parentElement.matches('h1, tbody th');
    const range = document.createRange();
    let lastTop = null;
    for (let i = 0; i < text.length; i++) {
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const rect = range.getClientRects()[0];
      if (!rect || !rect.width) continue;
      if (lastTop !== null && rect.top > lastTop + rect.height / 2) {
        const before = text[i - 1] || ' ';
        const atHyphen = before === '-' && namesAllowHyphenBreak;
        if (!/\s/.test(before) && !/\s/.test(text[i]) && !atHyphen) {
          broken.push(`"${text.slice(0, i)}/${text.slice(i)}"`);
        }
      }
      lastTop = rect.top;
    }
  }
  const lineCount = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
  };
  const captions = [...document.querySelectorAll('caption')]
    .filter((c) => lineCount(c) > 1)
    .map((c) => c.textContent);
  const lineHeight = parseFloat(getComputedStyle(document.body).lineHeight);
  const rows = [...document.querySelectorAll('tbody tr')].map((r) => r.getBoundingClientRect().height);
  return { broken, captions, tallestRow: Math.max(0, ...rows) / lineHeight };
}

// Runs in the page: each table's caption and the cells of each body row.
function tables() {
  return [...document.querySelectorAll('table')].map((table) => ({
    caption: table.caption ? table.caption.textContent : null,
    headers: [...table.querySelectorAll('thead th')].map((th) => th.getAttribute('scope')),
    rows: [...table.tBodies[0].rows].map((row) => [...row.cells].map((cell) => {
      const hidden = cell.querySelector('.sr');
      return hidden ? hidden.textContent : cell.textContent;
    })),
  }));
}

function expectedTables(listing) {
  return listing.classes.map((c) => ({
    caption: `at ${c.heading_speed} baud`,
    rows: c.leaders.map((l) => [
      String(l.rank), l.caller, l.protocol, l.mnp ? 'yes' : 'no', `${l.efficiency_percent}%`,
      `${l.rate_cps} cps`, `${l.bar.nominal} up to the nominal rate, ${l.bar.excess} above it`,
    ]),
  }));
}

async function checkPage(browser, file, listing, failures, report) {
  const page = await browser.newPage();
  const fetched = [];
  page.on('request', (request) => {
    if (request.url() !== 'file://' + file) fetched.push(request.url());
  });
  await page.setViewport({ width: kPhoneWidth, height: 740 });
  await page.goto('file://' + file, { waitUntil: 'load' });
  const name = path.basename(path.dirname(file));
  const fail = (text) => failures.push(`${name}: ${text}`);

  if (fetched.length) fail('fetches ' + fetched.join(', '));
  if (await page.evaluate(() => document.scripts.length)) fail('holds a script');
  const lang = await page.evaluate(() => document.documentElement.lang);
  const charset = await page.evaluate(() => document.characterSet);
  if (!lang || charset !== 'UTF-8') fail(`lang ${lang}, character set ${charset}`);

  const title = listing.bbs_name ? `${listing.bbs_name}: the fastest movers to date`
                                 : 'The fastest movers to date';
  const heading = await page.evaluate(() => [document.title, document.querySelector('h1').textContent]);
  if (heading[0] !== title || heading[1] !== title) fail(`title and heading ${heading}, not ${title}`);

  const got = await page.evaluate(tables);
  const want = expectedTables(listing);
  if (got.length !== want.length) fail(`${got.length} tables, ${want.length} classes`);
  got.forEach((table, i) => {
    if (!want[i]) return;
    if (table.caption !== want[i].caption) fail(`caption ${table.caption}, not ${want[i].caption}`);
    if (table.headers.length !== 7 || table.headers.some((s) => s !== 'col')) {
      fail(`column headers ${table.headers}`);
    }
    if (JSON.stringify(table.rows) !== JSON.stringify(want[i].rows)) {
      fail(`rows ${JSON.stringify(table.rows)}, not ${JSON.stringify(want[i].rows)}`);
    }
  });

  for (const width of kWidths) {
    await page.setViewport({ width, height: 900 });
    const scroll = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
    if (scroll[0] > scroll[1]) fail(`${scroll[0]} px wide at ${width} px`);
    for (const text of await page.evaluate(textColours)) {
      const ratio = contrast(text.fg, text.bg);
      report.lowest = Math.min(report.lowest, ratio);
      if (ratio < kAA) fail(`${text.what}: contrast ${ratio.toFixed(2)}`);
    }
    const lines = await page.evaluate(brokenWords);
    for (const word of lines.broken) fail(`at ${width} px a word is broken: ${word}`);
    for (const caption of lines.captions) fail(`at ${width} px the heading "${caption}" takes two lines`);
    if (width <= kPhoneWidth && lines.tallestRow > kCardLines + 0.5) {
      fail(`at ${width} px a leader takes ${lines.tallestRow.toFixed(1)} lines`);
    }
    report.tallest = Math.max(report.tallest, width <= kPhoneWidth ? lines.tallestRow : 0);
    await page.addScriptTag({ content: axeSource });
    const result = await page.evaluate(() => axe.run(document));
    for (const v of result.violations) fail(`axe at ${width} px: ${v.id}: ${v.help}`);
    await page.reload({ waitUntil: 'load' });
  }
  await page.close();
}

async function main() {
  const [chromium, workdir, ...rest] = process.argv.slice(2);
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, args: browserFlags(workdir), ignoreDefaultArgs: ['--headless=new'],
  });
  try {
    if (rest[0] === '--screenshot') {
      const page = await browser.newPage();
      await page.setViewport({ width: 900, height: 600 });
      await page.goto('file://' + path.resolve(rest[2]), { waitUntil: 'load' });
      await page.screenshot({ path: rest[1], fullPage: true });
      return 0;
    }
    const failures = [];
    const report = { lowest: Infinity, tallest: 0 };
    for (let i = 0; i < rest.length; i += 2) {
      const listing = JSON.parse(fs.readFileSync(rest[i + 1], 'utf8'));
      await checkPage(browser, path.resolve(rest[i]), listing, failures, report);
    }
    console.log(`pages: ${rest.length / 2}, lowest text contrast ${report.lowest.toFixed(2)}:1, ` +
                `tallest card on a phone ${report.tallest.toFixed(1)} lines`);
    for (const f of failures) console.error(f);
    return failures.length ? 1 : 0;
  } finally {
    await browser.close();
  }
}

main().then((status) => process.exit(status), (error) => {
  console.error(error.stack || String(error));
  process.exit(2);
});

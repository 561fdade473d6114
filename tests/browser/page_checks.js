// What the browser stage asks of the page around the program: its title and
// icon, the link to the lessons beside the windows and the way there and
// back, and that fingers on the program leave the page where it is.
'use strict';
const fs = require('fs');
const path = require('path');
const session = require('./session');
const {sleep} = require('./engines');

const iconFile = path.join(__dirname, '..', '..', 'packaging', 'icons', 'hicolor', '32x32', 'apps', 'orbilux.png');
const lessonsTitle = 'Lessons with Orbilux: translate, rotate, scale';

// In the page: the link to the lessons, or null where there is none: its
// box in whole CSS pixels [x, y, width, height], its address, and the
// names of the subwindows it would cover.
function lessonsLink() {
  var link = document.getElementById('orbilux-lessons');
  if (!link)
    return null;
  var r = link.getBoundingClientRect();
  var over = [];
  Array.prototype.forEach.call(document.querySelectorAll('canvas'), function(canvas) {
    var w = canvas.getBoundingClientRect();
    if (canvas.id != 'orbilux-window-1' && r.left < w.right && w.left < r.right && r.top < w.bottom && w.top < r.bottom)
      over.push(canvas.getAttribute('aria-label') || canvas.id);
  });
  var left = Math.floor(r.left), top = Math.floor(r.top);
  return {box: [left, top, Math.ceil(r.right) - left, Math.ceil(r.bottom) - top], href: link.href,
          text: link.textContent, over: over};
}

// In the page: the title, and the icon it names, fetched (base64) and
// drawn (its size).
async function titleAndIcon() {
  var link = document.querySelector('link[rel~=icon]');
  if (!link)
    return {title: document.title};
  var bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
  var image = new Image();
  image.src = link.href;
  await image.decode();
  var text = '';
  for (var i = 0; i < bytes.length; ++i)
    text += String.fromCharCode(bytes[i]);
  return {title: document.title, href: link.getAttribute('href').slice(0, 30), icon: btoa(text),
          size: image.naturalWidth + 'x' + image.naturalHeight};
}

// The page's title is "Orbilux" and its icon the program's 32 x 32 one.
async function checkTitleAndIcon(page, where, check) {
  const head = await page.evaluate(titleAndIcon);
  const same = head.icon == fs.readFileSync(iconFile).toString('base64');
  check(head.title == 'Orbilux' && same && head.size == '32x32',
        where.engine + ': ' + where.site.name + ': the title "' + head.title + '", the icon ' +
        (head.href ? '"' + head.href + '...", ' + head.size + ', ' + (same ? 'the program\'s' : 'not the program\'s') :
                     'missing'));
}

// A left click at the middle of a box [x, y, width, height].
async function clickBox(page, box) {
  await page.move(Math.round(box[0] + box[2] / 2), Math.round(box[1] + box[3] / 2));
  await page.down('left');
  await page.up('left');
}

// In the lessons' page: its title, its pictures ([src, shown]), whether the
// worksheet and the answer key are there beside it, and the box of its
// link back to the program with the link's address.
async function lessonsPage() {
  var back = document.querySelector('nav.program a');
  var r = back ? back.getBoundingClientRect() : null;
  var beside = [];
  for (var name of ['worksheet.html', 'answer-key.html'])
    if ((await fetch(name)).ok)
      beside.push(name);
  return {
    title: document.title,
    pictures: Array.prototype.map.call(document.images, function(image) {
      return [image.getAttribute('src'), image.complete && image.naturalWidth > 0];
    }),
    beside: beside,
    back: back ? {href: back.href, box: [r.left, r.top, r.width, r.height]} : null,
  };
}

// From the running program, by real clicks: the link beside the windows
// leads to lessons.html, whose pictures all show, with the worksheet and
// the answer key beside it, and whose link back leads to the program,
// which starts again. Fails saying where the way broke.
async function lessonsAndBack(page, where, check) {
  const link = await page.evaluate(lessonsLink);
  if (!link)
    throw new Error('the page has no link to the lessons');
  const programUrl = await page.evaluate(() => location.href);
  await clickBox(page, link.box);
  await session.waitInPage(page, 'lessons.html after a click on "' + link.text + '"',
                           () => /\/lessons\.html$/.test(location.pathname) && document.readyState == 'complete');
  const lessons = await page.evaluate(lessonsPage);
  const missing = lessons.pictures.filter(picture => !picture[1]).map(picture => picture[0]);
  if (lessons.title != lessonsTitle || lessons.pictures.length == 0 || missing.length || lessons.beside.length != 2)
    throw new Error('lessons.html: the title "' + lessons.title + '", ' + lessons.pictures.length + ' pictures' +
                    (missing.length ? ', not shown: ' + missing.join(' ') : '') + ', beside it: ' +
                    lessons.beside.join(' '));
  if (!lessons.back || lessons.back.href != programUrl + (programUrl.endsWith('/') ? 'index.html' : ''))
    throw new Error('lessons.html links back to ' + (lessons.back ? lessons.back.href : 'nothing') + ', not ' +
                    programUrl);
  await clickBox(page, lessons.back.box);
  await session.started(page);
  check(true, where.engine + ': the link "' + link.text + '" beside the windows leads to lessons.html (' +
        lessons.pictures.length + ' pictures, all shown; ' + lessons.beside.join(' and ') +
        ' beside it), and its link back to the program, which starts again');
}

// In the page: how far it is scrolled and zoomed.
function viewport() {
  var v = window.visualViewport;
  return {scrollX: window.scrollX, scrollY: window.scrollY, scale: v ? v.scale : 1,
          left: v ? v.offsetLeft : 0, top: v ? v.offsetTop : 0};
}

function still(v) {
  return v.scrollX == 0 && v.scrollY == 0 && v.scale == 1 && v.left == 0 && v.top == 0;
}

function shownViewport(v) {
  return 'scrolled to ' + v.scrollX + ', ' + v.scrollY + ', zoomed ' + v.scale + ' at ' + v.left + ', ' + v.top;
}

// The viewport once it has stopped moving: the same twice, 100 ms apart.
async function quietViewport(page) {
  let last = '';
  for (let i = 0; i < 100; ++i) {
    const now = JSON.stringify(await page.evaluate(viewport));
    if (now == last)
      return JSON.parse(now);
    last = now;
    await sleep(100);
  }
  throw new Error('the page kept scrolling or zooming for 10 s');
}

// The control of the touch check: on lessons.html, a page that scrolls and
// zooms, the same finger's drag and the same two fingers as on the program.
// Resolves to {moved, line}: whether they scrolled it and zoomed it, and
// how far.
async function touchOnAPageThatMoves(engine, where) {
  const page = await engine.open(new URL('lessons.html', where.site.url).href,
                                 {width: 587, height: 587, touch: true});
  try {
    await session.touchDrag(page, 300, 400, -200);
    const scrolled = await quietViewport(page);
    await session.pinch(page, 300, 300);
    const zoomed = await quietViewport(page);
    return {moved: scrolled.scrollY > 0 && zoomed.scale > 1,
            line: 'lessons.html, a page that scrolls, ' + shownViewport(scrolled) + ', then ' + shownViewport(zoomed)};
  } finally {
    await page.close();
  }
}

// Fingers on the program leave the page where it is (moved: the steps
// after which it was scrolled or zoomed, out of steps), in an engine whose
// touches move a page that scrolls, as they must move lessons.html; where
// they move none, the check cannot be made, and a line (not a check) says
// so.
async function checkTouchLeavesThePage(engine, where, moved, steps, check) {
  const control = await touchOnAPageThatMoves(engine, where);
  const what = engine.name + ': fingers on the program neither scroll nor zoom the page';
  if (!engine.touchMovesPages && !control.moved) {
    console.log(what + ': not seen, this driver\'s touches move no page (' + control.line + ')');
    return;
  }
  check(control.moved, engine.name + ': the same finger\'s drag and two fingers spread move ' + control.line);
  check(control.moved && moved.length == 0, what + (moved.length ? ': ' + moved.join('; ') :
        ': scrolled to 0, 0, zoomed 1 after each of ' + steps + ' steps'));
}

module.exports = {lessonsLink, checkTitleAndIcon, lessonsAndBack, viewport, still, shownViewport,
                  checkTouchLeavesThePage};

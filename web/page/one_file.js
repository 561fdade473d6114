// node one_file.js PAGE_DIR PROGRAM FAVICON OUT [NOTICE...]: writes OUT
// (orbilux.html), the whole program in one page, from PAGE_DIR's
// index.html: the style sheet (orbilux.css) as a <style>, the favicon (a
// PNG) as a data: URL, page.js inline, and PROGRAM (the program's script
// with its WebAssembly inside, orbilux_one_file.js) as the text of
// <script id="orbilux-program" type="text/plain">, which page.js runs. The
// preload links and the link to the lessons, which lie beside the folder's
// page only, are left out. The page then loads nothing: it opens from the
// file system (file://) and from any web server. Each NOTICE (the licence
// and the notices of what is built in) goes into the page as a <template>
// holding its text, which the page carries but never shows.
//
// Fails, saying why in one line, when index.html no longer has an element
// this script replaces, when an inlined text holds what would end its
// element early (</script or <!-- in a script, </style in the style
// sheet), when the page still names a file, or when the page is larger than
// 1.5 MB, or 1 MB gzipped. Prints the page's size raw and gzipped.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const largest = 1500000;
const largestGzipped = 1000000;

function fail(line) {
  console.error('one_file: ' + line);
  process.exit(1);
}

// html with the one match of pattern replaced by replacement (a text, put
// in as it is: no $ patterns).
function replaceOnce(html, pattern, replacement, what) {
  const matches = html.match(new RegExp(pattern.source, pattern.flags + 'g')) || [];
  if (matches.length != 1)
    fail('index.html has ' + matches.length + ' ' + what + ', not one');
  return html.replace(pattern, () => replacement);
}

// text, failing when it holds a sequence that ends the element it goes in
// (the HTML parser looks for them in a script's or a style's text whatever
// the language says).
function inlinable(text, name, enders) {
  for (const ender of enders)
    if (text.toLowerCase().includes(ender))
      fail(name + ' holds "' + ender + '", which would end its element in the page');
  return text;
}

// The page's markup, every inlined text still a placeholder: "\0name\0".
function skeleton(html) {
  html = replaceOnce(html, /<link rel="stylesheet" href="orbilux\.css">/, '<style>\n\0style\0</style>',
                     'style sheet links');
  html = replaceOnce(html, /href="favicon\.png"/, 'href="data:image/png;base64,\0favicon\0"', 'favicons');
  html = html.replace(/^<link rel="preload"[^>]*>\n/gm, '');
  html = replaceOnce(html, /^<a id="orbilux-lessons"[^\n]*\n/m, '', 'links to the lessons');
  html = replaceOnce(html, /<script src="page\.js"><\/script>/,
                     '<script id="orbilux-program" type="text/plain">\0program\0</script>\n' +
                     '<script>\n\0page\0</script>', 'page.js scripts');
  html = replaceOnce(html, /<\/body>/, '\0notices\0</body>', 'ends of the body');
  // Everything the page refers to is inside it.
  const named = html.match(/\b(?:src|href)="(?!data:)[^"]*"/);
  if (named)
    fail('the page still names a file: ' + named[0]);
  return html;
}

function escapeHtml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// The notices' texts, one <template> each, named after their file.
function notices(files) {
  return files.map(file => '<template class="orbilux-notice" data-file="' + escapeHtml(path.basename(file)) +
                           '"><pre>' + escapeHtml(fs.readFileSync(file, 'utf8')) + '</pre></template>\n').join('');
}

function onePage(pageDir, program, favicon, noticeFiles) {
  const read = name => fs.readFileSync(path.join(pageDir, name), 'utf8');
  const scriptEnders = ['</script', '<!--'];
  const texts = {
    style: inlinable(read('orbilux.css'), 'orbilux.css', ['</style']),
    favicon: fs.readFileSync(favicon).toString('base64'),
    program: inlinable(fs.readFileSync(program, 'utf8'), path.basename(program), scriptEnders),
    page: inlinable(read('page.js'), 'page.js', scriptEnders),
    notices: notices(noticeFiles),
  };
  return skeleton(read('index.html')).replace(/\0(\w+)\0/g, (_, name) => texts[name]);
}

function main() {
  const [pageDir, program, favicon, out, ...noticeFiles] = process.argv.slice(2);
  if (!out) {
    console.error('usage: node one_file.js PAGE_DIR PROGRAM FAVICON OUT [NOTICE...]');
    process.exit(2);
  }
  const html = Buffer.from(onePage(pageDir, program, favicon, noticeFiles), 'utf8');
  const gzipped = zlib.gzipSync(html, {level: 9}).length;
  if (html.length > largest || gzipped > largestGzipped)
    fail(out + ' has ' + html.length + ' bytes, ' + gzipped + ' gzipped: more than ' + largest + ', or ' +
         largestGzipped + ' gzipped');
  fs.writeFileSync(out, html);
  console.log(out + ': ' + html.length + ' bytes, ' + gzipped + ' gzipped');
}

main();

'use strict';
// Finds every GraphQL document in the client's C++ sources: string literals as the compiler
// joins them (adjacent literals, u"..."_s, QStringLiteral, raw strings, object-like macros of
// literals), kept when the joined text opens with "query Name" or "mutation Name".
const fs = require('fs');
const path = require('path');

function sourceFiles(root) {
  const found = [];
  for (const entry of fs.readdirSync(root, { withFileTypes: true })) {
    const full = path.join(root, entry.name);
    if (entry.isDirectory()) found.push(...sourceFiles(full));
    else if (/\.(cpp|h|hpp|cc)$/.test(entry.name)) found.push(full);
  }
  return found.sort();
}

function unescape(body, file) {
  return body.replace(/\\(x[0-9a-fA-F]+|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|[0-7]{1,3}|.)/g, (match, code) => {
    const simple = { n: '\n', t: '\t', r: '\r', '"': '"', "'": "'", '\\': '\\', '?': '?', a: '\x07',
                     b: '\b', f: '\f', v: '\v' };
    if (code in simple) return simple[code];
    if (/^[xuU]/.test(code)) return String.fromCodePoint(parseInt(code.slice(1), 16));
    if (/^[0-7]+$/.test(code)) return String.fromCharCode(parseInt(code, 8));
    throw new Error(`${file}: unknown escape ${match}`);
  });
}

// Tokens of C++ text, enough to tell string literals, names and the rest apart.
function tokenize(text, file) {
  const tokens = [];
  let at = 0;
  let line = 1;
  const count = (from, to) => { for (let i = from; i < to; i++) if (text[i] === '\n') line++; };
  while (at < text.length) {
    const rest = text.slice(at);
    let match;
    if ((match = /^\/\/[^\n]*/.exec(rest)) || (match = /^\/\*[\s\S]*?\*\//.exec(rest)) ||
        (match = /^\s+/.exec(rest))) {
      if (/\n/.test(match[0]) && /^\s+$/.test(match[0])) {
        // Line ends matter to the preprocessor.
        for (const ch of match[0]) if (ch === '\n') tokens.push({ kind: 'newline', line: line++ });
      } else {
        count(at, at + match[0].length);
      }
      at += match[0].length;
      continue;
    }
    if ((match = /^\\\n/.exec(rest))) { line++; at += 2; continue; }
    if ((match = /^(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(/.exec(rest))) {
      const close = ')' + match[1] + '"';
      const end = text.indexOf(close, at + match[0].length);
      if (end < 0) throw new Error(`${file}:${line}: unterminated raw string`);
      const value = text.slice(at + match[0].length, end);
      tokens.push({ kind: 'string', value, line });
      count(at, end + close.length);
      at = end + close.length;
      continue;
    }
    if ((match = /^(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"(?:_s|_L1|_ba)?/.exec(rest))) {
      tokens.push({ kind: 'string', value: unescape(match[1], file), line });
      at += match[0].length;
      continue;
    }
    if ((match = /^(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'/.exec(rest))) {
      tokens.push({ kind: 'char', line });
      at += match[0].length;
      continue;
    }
    if ((match = /^[A-Za-z_][A-Za-z0-9_]*/.exec(rest))) {
      tokens.push({ kind: 'name', value: match[0], line });
      at += match[0].length;
      continue;
    }
    tokens.push({ kind: 'punct', value: text[at], line });
    at++;
  }
  return tokens;
}

// Literal runs of one file, with object-like macros of literals expanded where they are used.
function literalRuns(file, globalMacros) {
  const tokens = tokenize(fs.readFileSync(file, 'utf8'), file);
  const macros = new Map(globalMacros);
  const runs = [];
  let current = null;
  const flush = () => { if (current) runs.push(current); current = null; };
  const expand = (name, seen = new Set()) => {
    if (seen.has(name)) return null;
    const body = macros.get(name);
    if (!body) return null;
    let text = '';
    for (const token of body) {
      if (token.kind === 'string') text += token.value;
      else if (token.kind === 'name') {
        const inner = expand(token.value, new Set([...seen, name]));
        if (inner === null) return null;
        text += inner;
      } else return null;
    }
    return text;
  };
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    if (token.kind === 'punct' && token.value === '#' && tokens[i + 1] && tokens[i + 1].kind === 'name') {
      const directive = tokens[i + 1].value;
      let end = i + 2;
      while (end < tokens.length && tokens[end].kind !== 'newline') end++;
      if (directive === 'define' && tokens[i + 2] && tokens[i + 2].kind === 'name' &&
          !(tokens[i + 3] && tokens[i + 3].kind === 'punct' && tokens[i + 3].value === '(' &&
            tokens[i + 3].line === tokens[i + 2].line)) {
        macros.set(tokens[i + 2].value, tokens.slice(i + 3, end));
      } else if (directive === 'undef' && tokens[i + 2]) {
        macros.delete(tokens[i + 2].value);
      }
      flush();
      i = end;
      continue;
    }
    if (token.kind === 'newline') continue;
    let piece = null;
    if (token.kind === 'string') piece = token.value;
    else if (token.kind === 'name' && macros.has(token.value)) piece = expand(token.value);
    if (piece !== null) {
      if (!current) current = { file, line: token.line, text: '' };
      current.text += piece;
    } else {
      flush();
    }
  }
  flush();
  return runs;
}

function macroDefinitions(files) {
  const macros = new Map();
  for (const file of files) {
    const tokens = tokenize(fs.readFileSync(file, 'utf8'), file);
    for (let i = 0; i + 2 < tokens.length; i++) {
      if (tokens[i].kind === 'punct' && tokens[i].value === '#' && tokens[i + 1].value === 'define' &&
          tokens[i + 2].kind === 'name' && file.endsWith('.h')) {
        let end = i + 3;
        while (end < tokens.length && tokens[end].kind !== 'newline') end++;
        macros.set(tokens[i + 2].value, tokens.slice(i + 3, end));
      }
    }
  }
  return macros;
}

const DOCUMENT_START = /^\s*(query|mutation|subscription)\s+[_A-Za-z][_0-9A-Za-z]*\s*[({]/;

function clientDocuments(sourceRoot) {
  const files = sourceFiles(sourceRoot);
  const headerMacros = macroDefinitions(files);
  const documents = [];
  for (const file of files) {
    for (const run of literalRuns(file, headerMacros)) {
      if (DOCUMENT_START.test(run.text)) {
        documents.push({ where: `${path.relative(sourceRoot, file)}:${run.line}`, text: run.text });
      }
    }
  }
  return documents;
}

module.exports = { clientDocuments };

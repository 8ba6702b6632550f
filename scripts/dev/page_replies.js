// The page's module as the page calls it, under node: every reply of a list of requests, for
// scripts/dev/compare_outputs.py. Loads the web build's glue and module (built for web and
// worker, so it is given its compiled module as runner.js gives it), makes a fresh instance
// for every run as the page does, and prints one JSON object: request name -> reply text.
//
//   node page_replies.js WEB_DIR REQUESTS.json
//
// Each request: {name, kind, view, values, ...}: kind "table", "check", "query" (on the
// checker instance, as the page asks them), "run" (a fresh instance; then the files, the rays
// under `points` and at `grid` of that run), "csv" (a fresh instance, the pieces joined).
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const [webDir, requestsFile] = process.argv.slice(2);
const glue = fs.readFileSync(path.join(webDir, "tolix_web.js"), "utf8");
const bytes = fs.readFileSync(path.join(webDir, "tolix_web.wasm"));
const requests = JSON.parse(fs.readFileSync(requestsFile, "utf8"));

const context = {console, WebAssembly, performance, setTimeout, clearTimeout, TextDecoder, TextEncoder, URL,
  location: {href: "file:///page/index.html"}};
context.self = context;
context.globalThis = context;
vm.createContext(context);
vm.runInContext(glue + "\nglobalThis.createTolixModule = createTolixModule;", context);

async function instance(compiled) {
  return context.createTolixModule({
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(compiled, imports).then(i => done(i, compiled));
      return {};
    },
  });
}

function call(module, name, types = [], args = []) {
  return module.ccall(name, "string", types, args);
}

function give(module, values) {
  for (const [option, text] of Object.entries(values || {})) {
    module.ccall("tolix_web_give", null, ["string", "string"], [option, String(text)]);
  }
}

(async () => {
  const compiled = await WebAssembly.compile(bytes);
  const checker = await instance(compiled);
  const replies = {};
  replies["table"] = call(checker, "tolix_web_table");
  for (const r of requests) {
    if (r.kind === "check" || r.kind === "query") {
      give(checker, r.values);
      replies[r.name] = call(checker, r.kind === "check" ? "tolix_web_check" : "tolix_web_query", ["string"], [r.view]);
    } else if (r.kind === "run") {
      const m = await instance(compiled);
      give(m, r.values);
      replies[r.name] = call(m, "tolix_web_run", ["string"], [r.view]);
      for (const file of r.files || []) {
        replies[`${r.name} file ${file}`] = call(m, "tolix_web_file", ["string"], [file]);
      }
      for (const [x, y] of r.points || []) {
        replies[`${r.name} ray at ${x},${y}`] = call(m, "tolix_web_ray_at", ["number", "number"], [x, y]);
      }
      for (const [row, column] of r.grid || []) {
        replies[`${r.name} ray ${row},${column}`] = call(m, "tolix_web_ray", ["number", "number"], [row, column]);
      }
    } else if (r.kind === "csv") {
      const m = await instance(compiled);
      const pieces = [];
      m.onCsvPiece = piece => pieces.push(Buffer.from(piece));
      give(m, r.values);
      replies[r.name] = call(m, "tolix_web_csv", ["string", "number"], [r.view, 1 << 20]);
      replies[`${r.name} bytes`] = Buffer.concat(pieces).toString("latin1");
    }
  }
  process.stdout.write(JSON.stringify(replies));
})().catch(e => {
  console.error(e);
  process.exit(1);
});

// The JavaScript check of the browser board and its tests: the language's own mistakes
// (eslint's recommended rules, among them no-undef and no-unused-vars), the globals each file
// really has, and the house naming. Run from the top of the tree by `npm run lint` in this
// folder, so that every file under web/ and tests/web/ is covered, new ones included.
import js from '@eslint/js';
import globals from 'globals';

// Names this project declares are snake_case, as in the C++; names that come from the
// platform or a library (imports, properties, DOM and worker APIs) keep their own spelling.
const camel_case = '/[a-z0-9][A-Z]/';
const declared_names = [
  'VariableDeclarator > Identifier.id',
  ':function > Identifier.id',
  ':function > Identifier.params',
  ':function > AssignmentPattern > Identifier.left',
  'ClassDeclaration > Identifier.id',
  'CatchClause > Identifier.param',
  'ArrayPattern > Identifier.elements',
  'ObjectPattern > Property[shorthand=false] > Identifier.value',
];
const snake_case = ['error', ...declared_names.map((selector) => ({
  selector: `${selector}[name=${camel_case}]`,
  message: 'Names declared here are snake_case.',
}))];

export default [
  { ignores: ['**/node_modules/', 'build*/'] },
  {
    files: ['web/**/*.{js,mjs}', 'tests/web/**/*.{js,mjs}'],
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      ...js.configs.recommended.rules,
      'no-unused-vars': ['error', { args: 'all', argsIgnorePattern: '^_', caughtErrors: 'all' }],
      'no-restricted-syntax': snake_case,
    },
  },
  // The page's modules run in the browser's main thread; a worker's script (named *worker*)
  // has the worker's globals and no document.
  {
    files: ['web/**/*.{js,mjs}'],
    ignores: ['web/**/*worker*.{js,mjs}'],
    languageOptions: { globals: globals.browser },
  },
  { files: ['web/**/*worker*.{js,mjs}'], languageOptions: { globals: globals.worker } },
  // The tests run in node, and hand the page functions that run there (page.evaluate).
  {
    files: ['tests/web/**/*.{js,mjs}'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];

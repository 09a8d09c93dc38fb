// Installs the runtime's view of language contexts into the evaluator, and the evaluator as
// the runtime's runner of interpreted code.
#pragma once

void InstallEvaluatorServices();

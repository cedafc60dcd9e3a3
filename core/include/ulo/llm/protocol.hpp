#pragma once
// The two protocols the language-model clients speak.

namespace ulo::llm {

// Messages: the provider's API or the maker's proxy. Chat completions: any
// OpenAI-compatible server (a local engine, a team's gateway, a hosted one).
enum class Protocol { messages, chat_completions };

}  // namespace ulo::llm

/*
 * Names the five request methods a client can send.
 */
#pragma once

namespace quorvel::rest {

enum class TRestRequestMethod : unsigned char { rrmGet, rrmPost, rrmPut, rrmPatch, rrmDelete };

}  // namespace quorvel::rest

#pragma once

#include "catalogue/entity_definition.h"

// The definitions of the seventeen synchronised tables, grouped in files by subject.
namespace quorvel::catalogue {

// Restaurant and payment references (referencias.cpp).
EntityDefinition ResControle();
EntityDefinition Moeda();
EntityDefinition FormaPagamento();
EntityDefinition ResGarcon();
EntityDefinition CentCusto();
EntityDefinition Banco();

// Products (produtos.cpp).
EntityDefinition ProdutoUnidade();
EntityDefinition ProdutoGrupo();
EntityDefinition Produto();

// People (pessoas.cpp).
EntityDefinition PessoaGrupo();
EntityDefinition Pessoa();

// Parameter records (parametros.cpp).
EntityDefinition ParGeral();
EntityDefinition ParRestaurante();
EntityDefinition ParVenda();

// Sales documents (vendas.cpp).
EntityDefinition PedVenda();
EntityDefinition PedVendaItem();
EntityDefinition PedVendaFechamento();

}  // namespace quorvel::catalogue

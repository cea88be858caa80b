#include "catalogue/catalogo.h"

#include "catalogue/entidades.h"
#include "catalogue/entity_sql.h"

namespace quorvel::catalogue {

namespace {

std::vector<integration::EntityDescriptor> Compor(const std::vector<EntityDefinition>& entidades) {
    std::vector<integration::EntityDescriptor> descritores;
    descritores.reserve(entidades.size());
    for (const auto& entidade : entidades) descritores.push_back(ComporDescritor(entidade));
    return descritores;
}

}  // namespace

std::vector<integration::EntityDescriptor> Catalogo() {
    return Compor({
        ResControle(), Moeda(), FormaPagamento(), ResGarcon(), CentCusto(), ProdutoUnidade(), ProdutoGrupo(),
        PessoaGrupo(), Banco(), Pessoa(),
        Produto(),  // after its units and groups
        ParGeral(), ParRestaurante(), ParVenda(),
        PedVenda(),            // after its customers
        PedVendaItem(),        // after its orders and products
        PedVendaFechamento(),  // after its orders and payment means
    });
}

std::vector<integration::EntityDescriptor> CatalogoReferencias() {
    return Compor({ResControle(), Moeda(), FormaPagamento(), ResGarcon(), CentCusto(), Banco()});
}

}  // namespace quorvel::catalogue
